// Read-only access to a file by offset that never reads past its end. The parts of an open
// (structure check, parser, position walk) all read through one of these, so the attributes in
// front of the pixel data come from the file once: its first bytes are kept, grown as readers
// ask for what follows them, and values far past them are read through a small window.
#pragma once

#include "filestructure.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace morvel {

class BoundedFile : public korva::FileBytes {
public:
    // Regular files only: anything else (a FIFO, a device) is not opened for reading.
    explicit BoundedFile(const std::string& path);
    ~BoundedFile() override;
    BoundedFile(const BoundedFile&) = delete;
    BoundedFile& operator=(const BoundedFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    std::uint64_t size() const { return size_; }
    // Reads exactly `count` bytes at `offset`; false when they are not all in the file.
    bool read(std::uint64_t offset, void* dest, std::size_t count);
    std::size_t readAt(std::uint64_t offset, void* dest, std::size_t count) override;

private:
    bool readDirect(std::uint64_t offset, void* dest, std::size_t count) const;
    bool growHead(std::uint64_t end);

    std::string path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::unique_ptr<unsigned char[]> head_;
    std::size_t headLength_ = 0;
    std::size_t headCapacity_ = 0;
    std::unique_ptr<unsigned char[]> window_;
    std::uint64_t windowStart_ = 0;
    std::size_t windowLength_ = 0;
};

} // namespace morvel
