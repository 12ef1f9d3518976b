// Calls every getter of every node of a tree with buffers of exactly the size each node asks
// for, so that a read or write beyond a value shows under AddressSanitizer. Used by the
// bad-input tests and the fuzz target.
#pragma once

#include "contracts/morvel32.h"

#include <cstdint>
#include <string>

namespace morvel::test {

// Returns the number of nodes visited; `fileSize` bounds every reported fragment, `dumpPath`
// (when not empty) receives a dump.
int exerciseTree(const DCT_Node& root, std::uint64_t fileSize, const std::string& dumpPath);

} // namespace morvel::test
