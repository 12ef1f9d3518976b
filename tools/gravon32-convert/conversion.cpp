/*
 * Drives KVT_DicomImage for the converter. Both entry points load the file through loadImage,
 * which also rejects a file that loads with no frames. convertImage checks the frame number and
 * the format against the image, then sets JPEG quality, zoom and windowing before GetHDib makes
 * the frame's bitmap, which writePicture then writes. printImageInfo makes the first frame's
 * bitmap before reading the pixel range and windowing, and prints the range only if that bitmap
 * was made.
 */
#include "conversion.h"

#include "imagelib/gravon32.h"

#include <memory>

namespace gravonconvert {
namespace {

std::unique_ptr<KVT_DicomImage> loadImage(const std::string& path, std::string& error) {
    auto image = std::make_unique<KVT_DicomImage>();
    if (!image->LoadFrom(path.c_str()) || image->GetNumber() == 0) {
        error = path + " is not a DICOM image the library can read";
        return nullptr;
    }
    return image;
}

std::string informationText(KVT_DicomImage& image, int elementIdType) {
    // The zeroed buffer keeps the result a terminated, possibly empty string even if the library
    // writes nothing into it.
    char text[65] = {};
    image.GetInformationData(elementIdType, text);
    return text;
}

// RGB is tested first, then palette, then greyscale; an image that is none of these reports
// "none".
const char* photometricClass(KVT_DicomImage& image) {
    if (image.IsRGBImage())
        return "rgb";
    if (image.IsPaletteImage())
        return "palette";
    return image.IsGrayscaleImage() ? "grey" : "none";
}

} // namespace

bool convertImage(const ConvertOptions& options, std::string& error) {
    std::unique_ptr<KVT_DicomImage> image = loadImage(options.input, error);
    if (!image)
        return false;
    // parseCommandLine already keeps frame at 1 or more, so only the upper bound is checked here.
    // Example: frame 3 of a two-frame image fails.
    if (options.frame > image->GetNumber()) {
        error = "frame " + std::to_string(options.frame) + " asked for, the image has " +
                std::to_string(image->GetNumber());
        return false;
    }
    if (needsIndexedImage(options.format) && image->IsRGBImage()) {
        error = "GIF and PICT take images that are not RGB";
        return false;
    }
    // The JPEG quality is set only when --quality was given; otherwise the library keeps its own
    // setting.
    if (options.quality)
        kvSetJpegQuality(*options.quality);
    image->SetZoom(options.zoom, options.interpolate ? ZoomInterpolate : ZoomDuplicate);
    if (options.window)
        image->SetWindowing(options.window->width, options.window->center);
    // The library counts frames from 0, so frame 1 on the command line is index 0.
    void* dib = image->GetHDib(options.frame - 1);
    if (!dib) {
        error = "frame " + std::to_string(options.frame) + " of " + options.input +
                " could not be made into a bitmap";
        return false;
    }
    // writePicture returns 1 on success and 0 on failure, so any failure ends up here.
    if (!writePicture(options.format, dib, options.output)) {
        error = "could not write " + options.output;
        return false;
    }
    return true;
}

bool printImageInfo(const ConvertOptions& options, std::ostream& out, std::string& error) {
    std::unique_ptr<KVT_DicomImage> image = loadImage(options.input, error);
    if (!image)
        return false;
    char photometric[64] = {};
    image->GetPhotometricInterpretation(photometric);
    // The pixel range is known once a bitmap has been made.
    const bool displayed = image->GetHDib(0) != nullptr;
    long minimum = 0, maximum = 0, width = 0, center = 0;
    image->GetPixelBoundaries(minimum, maximum);
    image->GetWindowing(width, center);
    out << "file: " << options.input << '\n'
        << "width: " << image->GetWidth() << '\n'
        << "height: " << image->GetHeight() << '\n'
        << "frames: " << image->GetNumber() << '\n'
        << "bits per pixel: " << image->GetBitsPerPixel() << '\n'
        << "photometric interpretation: " << photometric << '\n'
        << "class: " << photometricClass(*image) << '\n'
        << "encoded: " << (image->IsEncoded() ? "yes" : "no") << '\n'
        << "lossy: " << (image->IsLossy() ? "yes" : "no") << '\n'
        << "frame time: " << image->GetFrameTime() << '\n'
        << "nominal size: " << image->GetNominalWidth() << " x " << image->GetNominalHeight()
        << '\n'
        << "display size: " << image->GetDisplayWidth() << " x " << image->GetDisplayHeight()
        << '\n';
    if (displayed)
        out << "pixel range: " << minimum << " to " << maximum << '\n';
    out << "window: " << width << ',' << center << '\n'
        << "patient name: " << informationText(*image, 158) << '\n'
        << "patient id: " << informationText(*image, 159) << '\n'
        << "modality: " << informationText(*image, 100) << '\n'
        << "sop instance uid: " << informationText(*image, 80) << '\n';
    return true;
}

} // namespace gravonconvert
