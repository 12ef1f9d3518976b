// SZDD compression of the installer's distribution files: the format the installer's expander
// reads and Debian's msexpand accepts.
#pragma once

#include <string>
#include <string_view>

namespace distribution {

// The compressed form of `content`, header included.
std::string szddCompress(std::string_view content);

// Compresses the file `source` into `target`; false when either cannot be read or written
// (no partial target is left behind).
bool szddCompressFile(const std::string& source, const std::string& target);

} // namespace distribution
