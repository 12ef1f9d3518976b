// An open libtiff file that says nothing on its own: the TIFF reader and writer report their
// problems as their own lines, so libtiff's printouts to standard error would only repeat them
// in other words.
#pragma once

#include <cstdarg>
#include <memory>

#include <tiffio.h>

namespace gravon {

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffFile = std::unique_ptr<TIFF, TiffCloser>;

// Claims every message of one file so that the process-wide handlers never see it.
inline int swallowTiffMessage(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// The file at `path` opened in libtiff's `mode` ("r" or "w"); null when it cannot be opened.
inline TiffFile openQuietTiff(const char* path, const char* mode) {
    if (!path)
        return nullptr;
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(),
                                                                         TIFFOpenOptionsFree);
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), swallowTiffMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), swallowTiffMessage, nullptr);
    return TiffFile(TIFFOpenExt(path, mode, options.get()));
}

} // namespace gravon
