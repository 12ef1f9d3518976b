// Bounded reads by offset; see bounded_file.h.
#include "bounded_file.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvel {

namespace {
// Holds the attribute headers of most files; larger values are skipped or read directly.
constexpr std::size_t kWindowSize = 16 * 1024;
} // namespace

BoundedFile::BoundedFile(const std::string& path)
    : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct stat info {};
    if (fd_ >= 0 && ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) {
        size_ = static_cast<std::uint64_t>(info.st_size);
    } else if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

BoundedFile::~BoundedFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool BoundedFile::readDirect(std::uint64_t offset, void* dest, std::size_t count) const {
    auto* out = static_cast<unsigned char*>(dest);
    while (count > 0) {
        const ssize_t got = ::pread(fd_, out, count, static_cast<off_t>(offset));
        if (got <= 0) {
            return false;
        }
        out += got;
        offset += static_cast<std::uint64_t>(got);
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

bool BoundedFile::read(std::uint64_t offset, void* dest, std::size_t count) {
    if (fd_ < 0 || offset > size_ || count > size_ - offset) {
        return false;
    }
    if (count == 0) {
        return true;
    }
    if (count > kWindowSize / 2) {
        return readDirect(offset, dest, count);
    }
    if (offset < windowStart_ || offset + count > windowStart_ + windowLength_) {
        if (!window_) {
            window_ = std::make_unique_for_overwrite<unsigned char[]>(kWindowSize);
        }
        windowStart_ = offset;
        windowLength_ =
            static_cast<std::size_t>(std::min<std::uint64_t>(kWindowSize, size_ - offset));
        if (!readDirect(offset, window_.get(), windowLength_)) {
            windowLength_ = 0;
            return false;
        }
    }
    std::memcpy(dest, window_.get() + (offset - windowStart_), count);
    return true;
}

} // namespace morvel
