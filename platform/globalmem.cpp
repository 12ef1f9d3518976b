// Blocks are registered so that a stale or foreign handle is recognised instead of dereferenced.
#include "globalmem.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace platform {
namespace {

struct Block {
    std::size_t size = 0;
    int locks = 0;
    unsigned char* bytes = nullptr;
};

std::mutex registryMutex;
std::unordered_set<Block*>& registry() {
    static std::unordered_set<Block*> blocks;
    return blocks;
}

Block* known(GlobalHandle handle) {
    auto* block = static_cast<Block*>(handle);
    return registry().count(block) ? block : nullptr;
}

} // namespace

GlobalHandle globalAlloc(std::size_t bytes) {
    // calloc(0) may return null; always keep at least one byte so a zero-sized block is valid.
    auto* data = static_cast<unsigned char*>(std::calloc(bytes ? bytes : 1, 1));
    if (!data)
        return nullptr;
    auto* block = new (std::nothrow) Block{bytes, 0, data};
    if (!block) {
        std::free(data);
        return nullptr;
    }
    std::lock_guard lock(registryMutex);
    registry().insert(block);
    return block;
}

GlobalHandle globalReAlloc(GlobalHandle handle, std::size_t bytes) {
    std::lock_guard lock(registryMutex);
    Block* block = known(handle);
    if (!block)
        return nullptr;
    auto* data = static_cast<unsigned char*>(std::realloc(block->bytes, bytes ? bytes : 1));
    if (!data)
        return nullptr;
    if (bytes > block->size)
        std::memset(data + block->size, 0, bytes - block->size);
    block->bytes = data;
    block->size = bytes;
    return block;
}

void* globalLock(GlobalHandle handle) {
    std::lock_guard lock(registryMutex);
    Block* block = known(handle);
    if (!block)
        return nullptr;
    ++block->locks;
    return block->bytes;
}

bool globalUnlock(GlobalHandle handle) {
    std::lock_guard lock(registryMutex);
    Block* block = known(handle);
    if (!block || block->locks == 0)
        return false;
    return --block->locks > 0;
}

std::size_t globalSize(GlobalHandle handle) {
    std::lock_guard lock(registryMutex);
    Block* block = known(handle);
    return block ? block->size : 0;
}

GlobalHandle globalFree(GlobalHandle handle) {
    std::lock_guard lock(registryMutex);
    Block* block = known(handle);
    if (!block)
        return handle;
    registry().erase(block);
    std::free(block->bytes);
    delete block;
    return nullptr;
}

} // namespace platform
