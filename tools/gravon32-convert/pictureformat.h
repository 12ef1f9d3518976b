// The picture formats the converter writes, chosen by name or by the output file's extension,
// each with the image library writer the viewer's Save As uses for it.
#pragma once

#include <optional>
#include <string>

namespace gravonconvert {

enum class PictureFormat { Bmp, Gif, Jpeg, Pict, Tiff };

// "bmp", "gif", "jpg"/"jpeg", "pict"/"pct", "tif"/"tiff", in any letter case.
std::optional<PictureFormat> formatNamed(std::string name);
// The format of a path's extension; nothing without a known one.
std::optional<PictureFormat> formatOfPath(const std::string& path);

// GIF and PICT hold 8-bit bitmaps only, so they are refused for RGB images, as in Save As.
bool needsIndexedImage(PictureFormat format);

// Writes the bitmap with the library's writer of the format: 1 on success, else 0.
int writePicture(PictureFormat format, void* dib, const std::string& path);

} // namespace gravonconvert
