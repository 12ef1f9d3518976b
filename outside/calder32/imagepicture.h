// Pictures from Qt images: what the clipboard, the scanner and the frame grabber deliver becomes a
// PackedDib the caller owns.
#pragma once

class QImage;

namespace calder {

// An 8-bit PackedDib with the image's colour table (indexed and grey images) or a 24-bit one
// (everything else; transparency is dropped). Null for an empty image, one wider or higher than
// 65535 pixels, or short memory.
void* pictureFromImage(const QImage& image);

} // namespace calder
