// Groups the fragments of encapsulated pixel data into frames: by the Basic Offset Table when
// it matches the fragments, else one fragment per frame, else by JPEG start-of-image markers.
#pragma once

#include "contracts/morvel32.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace morvel {

// `offsetTable` holds the Basic Offset Table entries (relative to the first fragment's item
// tag, which lies 8 bytes before fragments[0].offset); `startsImage` tells whether a fragment
// begins with a JPEG start-of-image marker. Frames that cannot be found are left out.
std::vector<std::vector<DCT_Fragment>>
splitIntoFrames(const std::vector<DCT_Fragment>& fragments,
                const std::vector<std::uint32_t>& offsetTable, int frameCount,
                const std::function<bool(const DCT_Fragment&)>& startsImage);

} // namespace morvel
