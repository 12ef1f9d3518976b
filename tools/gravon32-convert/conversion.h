// What the converter does with its options: one frame's display bitmap written as a picture, or
// the image's attributes printed.
#pragma once

#include "convertoptions.h"

#include <ostream>
#include <string>

namespace gravonconvert {

// Writes options.output; false with a one-line reason in `error`.
bool convertImage(const ConvertOptions& options, std::string& error);

// Prints "name: value" lines of the attributes; false with a reason when the file is no image.
bool printImageInfo(const ConvertOptions& options, std::ostream& out, std::string& error);

} // namespace gravonconvert
