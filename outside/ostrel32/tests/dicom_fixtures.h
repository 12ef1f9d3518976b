// Small CT images written with the toolkit, for the network client's tests and benchmark.
#pragma once

#include <filesystem>
#include <string>

namespace korva::ostrel::test {

enum class UncompressedSyntax { ExplicitLittle, ImplicitLittle, ExplicitBig };

// Bits stored in bits allocated: a CT's usual 12 in 16, or 8 in 8 for the encoders that take
// 8-bit samples only (JPEG baseline).
enum class PixelDepth { TwelveBit, EightBit };

// A MONOCHROME2 CT image of rows x columns pixels with fresh UIDs below the suite's own root and
// a pixel pattern that differs from image to image. Returns the SOP Instance UID, empty on
// failure.
std::string writeCtImage(const std::filesystem::path& path, UncompressedSyntax syntax,
                         PixelDepth depth = PixelDepth::TwelveBit, int rows = 64, int columns = 64,
                         int patternSeed = 0);

// The SOP Instance UID of a DICOM file, empty when it cannot be read.
std::string sopInstanceUIDOf(const std::filesystem::path& path);

} // namespace korva::ostrel::test
