/*
 * Keeps one process-wide compressor record in a function-local static pointer. kvOpenCompressor
 * replaces it and, when asked, stores the user's choice from platform::ui(); kvCloseCompressor
 * drops it. compressDib reads that choice for every display bitmap. So compressDib only compresses
 * between a successful open with a Motion JPEG choice and the next close or reopen.
 */
#include "compressor.h"

#include "imagelib/bitmap/diagnostic.h"
#include "imagelib/display/dibcompressor.h"
#include "imagelib/display/motionjpeg.h"
#include "platform/diblayout.h"
#include "platform/ui.h"

#include <memory>
#include <optional>

namespace {

struct CompressorRecord {
    std::optional<KvCompressorChoice> choice;
};

std::unique_ptr<CompressorRecord>& record() {
    static std::unique_ptr<CompressorRecord> current;
    return current;
}

} // namespace

int kvOpenCompressor(void* sampleDib, int ask) {
    // Opening always discards the previous record first. With `ask` 0 the new record has no
    // choice, so chosenCompressorHandler reports 0 until the next open.
    record() = std::make_unique<CompressorRecord>();
    if (!ask)
        return 1;
    std::optional<platform::BITMAPINFOHEADER> format;
    {
        platform::LockedBlock sample(sampleDib);
        // The chooser gets the sample's format only when the block holds at least a whole header;
        // a missing or shorter block passes null.
        if (sample && sample.size() >= sizeof(platform::BITMAPINFOHEADER))
            format = *reinterpret_cast<const platform::BITMAPINFOHEADER*>(sample.bytes());
    }
    const platform::BITMAPINFOHEADER* header = format ? &*format : nullptr;
    const std::optional<KvCompressorChoice> choice = platform::ui().chooseCompressor(header);
    if (!choice) {
        // Cancelling releases the record, leaving the same state as a close.
        kvCloseCompressor();
        return 0;
    }
    record()->choice = choice;
    return 1;
}

void kvCloseCompressor() {
    record().reset();
}

namespace gravon {

std::uint32_t chosenCompressorHandler() {
    return record() && record()->choice ? record()->choice->handler : 0;
}

void* compressDib(void* dib) {
    // Full frames and "no choice" both fall out here, so only Motion JPEG produces a compressed
    // block. A matching handler also means the record and its choice exist for the read of the
    // quality below.
    if (chosenCompressorHandler() != kvMotionJpegHandler)
        return nullptr;
    void* compressed = nullptr;
    {
        platform::LockedBlock block(dib);
        if (const std::optional<platform::DibLayout> layout = platform::describeDib(block))
            compressed = gravon::encodeMotionJpegDib(*layout, record()->choice->quality);
    }
    if (!compressed)
        gravon::diagnostic("Compression Failed: Error #532876");
    return compressed;
}

} // namespace gravon
