// The image object on hostile data sets: arbitrary files opened with LoadFrom, then every
// frame (a few at most) made into a display bitmap, once at zoom 1 and once enlarged, and the
// linear bitmap of grey frames. Native frames, palette tables, planar colour and every
// encoding come in through the seeds; whatever the attributes claim, nothing may be read or
// written outside a block, nor more memory taken than the frame's data can stand for.
#include "imagelib/image/dicomimage.h"
#include "platform/diblayout.h"
#include "platform/globalmem.h"
#include "platform/scriptedui.h"

#include "../gravon32files/fuzzinputfile.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/oflog/oflog.h>

#include <algorithm>
#include <cstdlib>

namespace {

void checkDib(void* dib) {
    if (!dib)
        return;
    platform::LockedBlock block(dib);
    if (!platform::describeDib(block))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        OFLog::configure(OFLogger::OFF_LOG_LEVEL);
        return true;
    }();
    (void)quiet;
    static korvafuzz::InputFile input(".dcm");
    platform::ScriptedUi ui; // the fatal-error boxes of broken JPEG frames
    KVT_DicomImage image;
    if (!image.LoadFrom(input.write(data, size)))
        return 0;
    const int frames = std::min<int>(image.GetNumber(), 3);
    for (int frame = 0; frame < frames; ++frame) {
        checkDib(image.GetHDib(frame));
        image.GetPixelData(frame);
        image.UnloadData(frame);
    }
    if (image.IsGrayscaleImage() && frames > 0) {
        void* linear = image.GetLinearHDib(0);
        checkDib(linear);
        platform::globalFree(linear);
    }
    image.SetZoom(2.0, ZoomInterpolate);
    if (frames > 0)
        checkDib(image.GetHDib(frames - 1));
    return 0;
}
