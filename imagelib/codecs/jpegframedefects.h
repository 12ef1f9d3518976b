// Texts of the faults that every JPEG frame decoder reports the same way.
#pragma once

namespace gravon {

// The stream's frame is not the image's Rows x Columns x samples, or is deeper than its layout.
inline constexpr const char* frameDoesNotMatchImage =
    "Error: JPEG frame does not match the image size.\n";

// Title of the box that shows why a DCT decoder gave up on a frame.
inline constexpr const char* jpegFatalErrorTitle = "JPEG Fatal Error";

} // namespace gravon
