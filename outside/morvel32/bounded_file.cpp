// Bounded reads by offset; see bounded_file.h.
#include "bounded_file.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvel {

namespace {
// The first read takes this much: the attributes of most files and the header of their pixel
// data.
constexpr std::size_t kFirstHead = 16 * 1024;
// A read this far past the kept bytes still extends them (the values in between are few and
// small); a read farther away is past a large value, such as pixel data, that is not read.
constexpr std::uint64_t kHeadGap = 64 * 1024;
// The kept bytes stop growing here (a large DICOMDIR); later reads go through the window.
constexpr std::uint64_t kMaxHead = 32 * 1024 * 1024;
constexpr std::size_t kWindowSize = 16 * 1024;

// The first-read buffer of the file a thread closed last, for its next open: a scan opens
// thousands of files, and allocating this buffer anew cost more than reading a small file.
thread_local std::unique_ptr<unsigned char[]> spareHead; // of kFirstHead bytes
} // namespace

BoundedFile::BoundedFile(const std::string& path) : path_(path) {
    // Opening a FIFO would wait for a writer and opening a device may act on it: such paths
    // are recognised before they are opened, and the open itself never waits.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return;
    }
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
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
    if (headCapacity_ == kFirstHead && !spareHead) {
        spareHead = std::move(head_);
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

// Extends the kept bytes to at least `end` (within the file), doubling them to keep the
// number of reads small.
bool BoundedFile::growHead(std::uint64_t end) {
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(
        size_, std::min(kMaxHead, std::max<std::uint64_t>({end, 2 * headLength_, kFirstHead}))));
    if (length > headCapacity_) {
        const std::size_t capacity = std::max(length, kFirstHead);
        std::unique_ptr<unsigned char[]> grown;
        if (capacity == kFirstHead && spareHead) {
            grown = std::move(spareHead);
        } else {
            grown = std::make_unique_for_overwrite<unsigned char[]>(capacity);
        }
        if (headLength_ > 0) {
            std::memcpy(grown.get(), head_.get(), headLength_);
        }
        head_ = std::move(grown);
        headCapacity_ = capacity;
    }
    if (!readDirect(headLength_, head_.get() + headLength_, length - headLength_)) {
        return false;
    }
    headLength_ = length;
    return true;
}

bool BoundedFile::read(std::uint64_t offset, void* dest, std::size_t count) {
    // The parser reads a few bytes at a time, nearly all of them from the kept bytes.
    if (count > 0 && offset < headLength_ && count <= headLength_ - offset) {
        std::memcpy(dest, head_.get() + offset, count);
        return true;
    }
    if (fd_ < 0 || offset > size_ || count > size_ - offset) {
        return false;
    }
    if (count == 0) {
        return true;
    }
    const std::uint64_t end = offset + count;
    if (end > headLength_ && offset <= headLength_ + kHeadGap && end <= kMaxHead &&
        !growHead(end)) {
        return false;
    }
    if (end <= headLength_) {
        std::memcpy(dest, head_.get() + offset, count);
        return true;
    }
    if (count > kWindowSize / 2) {
        return readDirect(offset, dest, count);
    }
    if (offset < windowStart_ || end > windowStart_ + windowLength_) {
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

std::size_t BoundedFile::readAt(std::uint64_t offset, void* dest, std::size_t count) {
    if (fd_ < 0 || offset >= size_) {
        return 0;
    }
    const std::size_t available =
        static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
    return read(offset, dest, available) ? available : 0;
}

} // namespace morvel
