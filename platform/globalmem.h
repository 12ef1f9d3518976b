// Movable global memory blocks: the allocation unit that carries bitmaps (PackedDib) between
// the image library and its callers. A handle is opaque; unknown handles answer null/0.
#pragma once

#include <cstddef>

namespace platform {

using GlobalHandle = void*;

// A new zero-filled block of `bytes` bytes (0 is allowed); null when memory is short.
GlobalHandle globalAlloc(std::size_t bytes);
// Resizes a block, keeping its content; new bytes are zero. Null (and the block unchanged) on
// failure.
GlobalHandle globalReAlloc(GlobalHandle handle, std::size_t bytes);
// The block's bytes, or null for an unknown handle. Locks nest.
void* globalLock(GlobalHandle handle);
// False when the block is no longer locked after this call (as on Windows) or the handle is
// unknown.
bool globalUnlock(GlobalHandle handle);
// The block's size in bytes, 0 for an unknown handle.
std::size_t globalSize(GlobalHandle handle);
// Frees the block. Returns null on success and the handle itself when it is unknown.
GlobalHandle globalFree(GlobalHandle handle);

} // namespace platform
