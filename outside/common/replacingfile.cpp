#include "replacingfile.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korva {
namespace {

// Beside the destination, hidden, and never a name a DICOM UID could give.
std::string temporaryName(const std::string& destination, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = destination.rfind('/');
    const std::string directory =
        slash == std::string::npos ? std::string() : destination.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? destination : destination.substr(slash + 1);
    return directory + "." + base + "." + std::to_string(::getpid()) + "-" +
           std::to_string(counter.fetch_add(1)) + "-" + std::to_string(attempt) + ".part";
}

} // namespace

ReplacingFile::ReplacingFile(std::string destination) : destination_(std::move(destination)) {
    // A regular file keeps its mode; anything else (nothing, a link) gets the umask's.
    struct stat existing {};
    mode_t mode = 0666;
    const bool keepMode =
        ::lstat(destination_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    if (keepMode)
        mode = existing.st_mode & 07777;
    for (unsigned attempt = 0; attempt < 16; ++attempt) {
        temporary_ = temporaryName(destination_, attempt);
        const int fd = ::open(temporary_.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        // The umask narrowed the mode of the new file; a replaced file's mode comes back whole.
        if (keepMode)
            ::fchmod(fd, mode);
        fd_ = fd;
        break;
    }
    if (fd_ < 0)
        temporary_.clear();
}

ReplacingFile::~ReplacingFile() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
}

std::FILE* ReplacingFile::openStream() const {
    if (fd_ < 0)
        return nullptr;
    const int writerFd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (writerFd < 0)
        return nullptr;
    std::FILE* stream = ::fdopen(writerFd, "wb");
    if (!stream)
        ::close(writerFd);
    return stream;
}

bool ReplacingFile::commit() {
    if (fd_ < 0)
        return false;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!closed || std::rename(temporary_.c_str(), destination_.c_str()) != 0)
        return false;
    temporary_.clear();
    return true;
}

} // namespace korva
