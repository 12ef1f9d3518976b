// Read-only access to a file by offset that never reads past its end, with a small window
// buffer so that walking many small element headers costs few system calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace morvel {

class BoundedFile {
public:
    explicit BoundedFile(const std::string& path);
    ~BoundedFile();
    BoundedFile(const BoundedFile&) = delete;
    BoundedFile& operator=(const BoundedFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    std::uint64_t size() const { return size_; }
    // Reads exactly `count` bytes at `offset`; false when they are not all in the file.
    bool read(std::uint64_t offset, void* dest, std::size_t count);

private:
    bool readDirect(std::uint64_t offset, void* dest, std::size_t count) const;

    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::unique_ptr<unsigned char[]> window_;
    std::uint64_t windowStart_ = 0;
    std::size_t windowLength_ = 0;
};

} // namespace morvel
