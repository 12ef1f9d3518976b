// Arbitrary bytes sent through the choice of JPEG decoder (our lossless one, libjpeg, DCMTK
// for deep DCT frames) under a transfer syntax and colour model chosen by the first byte.
#include "fuzzinput.h"
#include "imagelib/codecs/jpegframe.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/oflog/oflog.h>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        OFLog::configure(OFLogger::OFF_LOG_LEVEL);
        return true;
    }();
    (void)quiet;
    if (size < 1)
        return 0;
    const std::span<const std::uint8_t> stream(data + 1, size - 1);
    const gravon::FrameLayout layout =
        gravon::fuzz::jpegLayout(stream, gravon::fuzz::jpegYcbcr(data[0]));
    std::vector<std::uint8_t> out(layout.bytes());
    gravon::SilentMessages messages;
    gravon::decodeJpegFrame(stream, gravon::fuzz::jpegSyntax(data[0]), layout, out, messages);
    return 0;
}
