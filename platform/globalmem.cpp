// Blocks are registered so that a stale or foreign handle is recognised instead of dereferenced.
#include "globalmem.h"

#include "handleregistry.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace platform {
namespace {

// Owned by the registry; its destructor frees the bytes, so removing a handle frees both. size
// keeps the requested size, which may be 0 while one byte is held.
struct Block {
    std::size_t size = 0;
    int locks = 0;
    unsigned char* bytes = nullptr;
    ~Block() { std::free(bytes); }
};

// Function-local static, built on first use; one registry, and so one mutex, serves every block
// call below.
HandleRegistry<Block>& blocks() {
    static HandleRegistry<Block> registry;
    return registry;
}

} // namespace

GlobalHandle globalAlloc(std::size_t bytes) {
    // calloc(0) may return null; always keep at least one byte so a zero-sized block is valid.
    auto* data = static_cast<unsigned char*>(std::calloc(bytes ? bytes : 1, 1));
    if (!data)
        return nullptr;
    // Until this Block exists, nothing owns data, so a failed allocation frees it by hand.
    std::unique_ptr<Block> block(new (std::nothrow) Block{bytes, 0, data});
    if (!block) {
        std::free(data);
        return nullptr;
    }
    // If registering fails, the unique_ptr destroys the Block and with it data; the handle is the
    // Block's address.
    return blocks().add(std::move(block));
}

// The handle stays the same even when realloc moves the bytes; pointers from earlier globalLock
// calls still point at the old storage.
GlobalHandle globalReAlloc(GlobalHandle handle, std::size_t bytes) {
    return blocks().with(
        static_cast<Block*>(handle), GlobalHandle(nullptr), [bytes](Block& block) -> GlobalHandle {
            auto* data = static_cast<unsigned char*>(std::realloc(block.bytes, bytes ? bytes : 1));
            if (!data)
                return nullptr;
            // Example: growing from 10 to 16 bytes zeroes bytes 10 to 15; shrinking clears
            // nothing.
            if (bytes > block.size)
                std::memset(data + block.size, 0, bytes - block.size);
            block.bytes = data;
            block.size = bytes;
            return &block;
        });
}

void* globalLock(GlobalHandle handle) {
    return blocks().with(static_cast<Block*>(handle), static_cast<void*>(nullptr),
                         [](Block& block) -> void* {
                             ++block.locks;
                             return block.bytes;
                         });
}

// Two locks then two unlocks return true, then false; unlocking an unlocked block returns false
// and the count never goes below zero.
bool globalUnlock(GlobalHandle handle) {
    return blocks().with(static_cast<Block*>(handle), false, [](Block& block) {
        if (block.locks == 0)
            return false;
        return --block.locks > 0;
    });
}

std::size_t globalSize(GlobalHandle handle) {
    return blocks().with(static_cast<Block*>(handle), std::size_t(0),
                         [](Block& block) { return block.size; });
}

// The block is destroyed whatever its lock count.
GlobalHandle globalFree(GlobalHandle handle) {
    return blocks().remove(static_cast<Block*>(handle)) ? nullptr : handle;
}

} // namespace platform
