#include "compressor.h"

#include "imagelib/bitmap/diagnostic.h"
#include "imagelib/bitmap/dibaccess.h"
#include "imagelib/display/compressorchooser.h"
#include "imagelib/display/motionjpeg.h"

#include <memory>

namespace {

struct CompressorRecord {
    std::optional<KvCompressorChoice> choice;
};

std::unique_ptr<CompressorRecord>& record() {
    static std::unique_ptr<CompressorRecord> current;
    return current;
}

KvCompressorChooser& chooser() {
    static KvCompressorChooser installed;
    return installed;
}

} // namespace

void kvSetCompressorChooser(KvCompressorChooser replacement) {
    chooser() = std::move(replacement);
}

int kvOpenCompressor(void* sampleDib, int ask) {
    record() = std::make_unique<CompressorRecord>();
    if (!ask)
        return 1;
    std::optional<platform::BITMAPINFOHEADER> format;
    {
        gravon::LockedBlock sample(sampleDib);
        if (sample && sample.size() >= sizeof(platform::BITMAPINFOHEADER))
            format = *reinterpret_cast<const platform::BITMAPINFOHEADER*>(sample.bytes());
    }
    const platform::BITMAPINFOHEADER* header = format ? &*format : nullptr;
    std::optional<KvCompressorChoice> choice =
        chooser() ? chooser()(header) : gravon::showCompressorChooser(header);
    if (!choice) {
        kvCloseCompressor();
        return 0;
    }
    record()->choice = choice;
    return 1;
}

void kvCloseCompressor() {
    record().reset();
}

std::uint32_t kvGetCompressorHandler() {
    return record() && record()->choice ? record()->choice->handler : 0;
}

void* kvCompressDib(void* dib) {
    if (kvGetCompressorHandler() != kvMotionJpegHandler)
        return nullptr;
    void* compressed = nullptr;
    {
        gravon::LockedBlock block(dib);
        if (const std::optional<gravon::DibLayout> layout = gravon::describeDib(block))
            compressed = gravon::encodeMotionJpegDib(*layout, record()->choice->quality);
    }
    if (!compressed)
        gravon::diagnostic("Compression Failed: Error #532876");
    return compressed;
}
