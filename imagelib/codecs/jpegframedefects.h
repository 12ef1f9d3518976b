// Texts of the faults that every JPEG frame decoder reports the same way.
#pragma once

namespace gravon {

// The stream's frame is not the image's Rows x Columns x samples, or is deeper than its layout.
inline constexpr const char* frameDoesNotMatchImage =
    "Error: JPEG frame does not match the image size.\n";

} // namespace gravon
