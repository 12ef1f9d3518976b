/*
 * Maps format names and file extensions to PictureFormat, and sends a bitmap to the library writer
 * for its format. formatNamed lowercases its own copy of the name and accepts both short and long
 * spellings. formatOfPath passes it the extension without the dot.
 */
#include "pictureformat.h"

#include "imagelib/gravon32.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace gravonconvert {

std::optional<PictureFormat> formatNamed(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (name == "bmp")
        return PictureFormat::Bmp;
    if (name == "gif")
        return PictureFormat::Gif;
    if (name == "jpg" || name == "jpeg")
        return PictureFormat::Jpeg;
    if (name == "pict" || name == "pct")
        return PictureFormat::Pict;
    if (name == "tif" || name == "tiff")
        return PictureFormat::Tiff;
    return std::nullopt;
}

std::optional<PictureFormat> formatOfPath(const std::string& path) {
    const std::string extension = std::filesystem::path(path).extension().string();
    // A path with no extension, or ending in a bare ".", gives nothing, as does a file named
    // ".bmp", whose leading dot does not start an extension. "scan.TIFF" gives Tiff.
    if (extension.size() < 2)
        return std::nullopt;
    return formatNamed(extension.substr(1));
}

bool needsIndexedImage(PictureFormat format) {
    return format == PictureFormat::Gif || format == PictureFormat::Pict;
}

// Every writer is given a null first argument; the final return of 0 is reached only by a value
// outside the enumeration.
int writePicture(PictureFormat format, void* dib, const std::string& path) {
    switch (format) {
    case PictureFormat::Bmp:
        return kvWriteDib(nullptr, dib, path.c_str());
    case PictureFormat::Gif:
        return kvWriteGif(nullptr, dib, path.c_str());
    case PictureFormat::Jpeg:
        return kvWriteJpeg(nullptr, dib, path.c_str());
    case PictureFormat::Pict:
        return kvWritePict(nullptr, dib, path.c_str());
    case PictureFormat::Tiff:
        return kvWriteTiff(nullptr, dib, path.c_str());
    }
    return 0;
}

} // namespace gravonconvert
