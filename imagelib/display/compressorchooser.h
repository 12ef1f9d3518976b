// The compressor choice dialog shown when a movie export asks for a compressor: full frames or
// Motion JPEG with a quality. It opens on the last choice made in the process.
#pragma once

#include "imagelib/display/compressor.h"

namespace gravon {

// Modal over the active window; nothing on cancel or when the process has no widget application.
std::optional<KvCompressorChoice> showCompressorChooser(const platform::BITMAPINFOHEADER* format);

} // namespace gravon
