// Scoped lock of a movable global memory block: the bytes are reachable only while the lock
// lives, and the block's size travels with them so that every access can be bounds-checked.
#pragma once

#include "globalmem.h"

#include <cstddef>
#include <cstdint>

namespace platform {

class LockedBlock {
public:
    explicit LockedBlock(void* handle)
        : handle_(handle), bytes_(static_cast<std::uint8_t*>(globalLock(handle))),
          size_(bytes_ ? globalSize(handle) : 0) {}
    ~LockedBlock() {
        if (bytes_)
            globalUnlock(handle_);
    }
    LockedBlock(const LockedBlock&) = delete;
    LockedBlock& operator=(const LockedBlock&) = delete;

    // False for a null or unknown handle.
    explicit operator bool() const { return bytes_ != nullptr; }
    std::uint8_t* bytes() const { return bytes_; }
    std::size_t size() const { return size_; }

private:
    void* handle_;
    std::uint8_t* bytes_;
    std::size_t size_;
};

} // namespace platform
