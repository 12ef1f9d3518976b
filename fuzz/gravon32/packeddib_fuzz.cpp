// Every PackedDib and raw-image function of the image library on arbitrary bytes: a damaged
// bitmap header or a descriptor that lies about its block must never lead outside a buffer.
#include "imagelib/gravon32.h"
#include "imagelib/display/dibcompressor.h"
#include "platform/globalmem.h"
#include "platform/ui.h"

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Control values taken from the front of the input, the rest is the block.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t byte() {
        if (size_ == 0)
            return 0;
        --size_;
        return *data_++;
    }
    // A factor from 1/8 to 4 in steps of 1/8: wide enough to shrink and to enlarge, small
    // enough that no output grows beyond a few times the input.
    double factor() { return (byte() % 32 + 1) / 8.0; }
    const std::uint8_t* rest() const { return data_; }
    std::size_t restSize() const { return size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

void* blockOf(const std::uint8_t* data, std::size_t size) {
    void* block = platform::globalAlloc(size);
    if (block && size) {
        std::memcpy(platform::globalLock(block), data, size);
        platform::globalUnlock(block);
    }
    return block;
}

// Random bytes seldom form a header that the functions accept; most inputs get a plausible one
// (small sizes, a real bit count, a colour count that may or may not fit) so that the pixel
// paths are reached too.
void shapeHeader(void* dib, Input& in) {
    const std::uint8_t choice = in.byte();
    if (choice % 4 == 0 || platform::globalSize(dib) < sizeof(platform::BITMAPINFOHEADER))
        return;
    auto* header = static_cast<platform::BITMAPINFOHEADER*>(platform::globalLock(dib));
    static constexpr std::uint16_t bitCounts[] = {1, 4, 8, 24};
    header->biSize = sizeof(*header);
    header->biWidth = in.byte() % 40 + 1;
    header->biHeight = in.byte() % 40 + 1;
    header->biBitCount = bitCounts[choice / 4 % 4];
    header->biCompression = choice & 0x40 ? kvMotionJpegHandler : platform::BI_RGB;
    header->biClrUsed = choice & 0x80 ? in.byte() : 0;
    platform::globalUnlock(dib);
}

void exerciseDib(void* dib, Input& in) {
    shapeHeader(dib, in);
    kvGetDibNumColors(dib);
    kvGetDibWidth(dib);
    kvGetDibHeight(dib);
    platform::globalFree(kvDupDib(dib));
    platform::deletePalette(kvMakeDibPalette(dib));
    platform::globalFree(kvMakeCommonDib(dib));
    platform::deleteBitmap(kvMakeBitmap(dib, nullptr));
    platform::globalFree(kvDuplicateZoomDib(dib, in.factor(), in.factor()));
    platform::globalFree(gravon::compressDib(dib));
    kvChangeRawWindowing(dib, in.byte() * 8, in.byte() * 8, in.byte() + 1);

    QImage canvas(64, 64, QImage::Format_RGB32);
    platform::DeviceContext dc(&canvas, platform::DeviceKind::Memory);
    platform::HBITMAP bitmap = nullptr;
    platform::HPALETTE palette = nullptr;
    if (kvMakeBitmapAndPalette(&dc, dib, &bitmap, &palette)) {
        platform::deleteBitmap(bitmap);
        platform::deletePalette(palette);
    }
    platform::RECT source{in.byte() - 128, in.byte() - 128, in.byte(), in.byte()};
    platform::RECT dest{0, 0, in.byte() % 80 + 1, in.byte() % 80 + 1};
    kvPaintDib(&dc, &dest, dib, &source, nullptr);
    kvDrawDib(&dc, &source, dib, &source);
    kvMagnifyDib(&dc, {32, 32}, {in.byte(), in.byte()}, in.byte() % 64, in.factor(), dib, nullptr,
                 nullptr);
}

void exerciseRaw(void* raw, Input& in) {
    CRawImgDesc desc{};
    desc.width = static_cast<std::uint16_t>(in.byte() + 1);
    desc.height = static_cast<std::uint16_t>(in.byte() + 1);
    desc.bits = in.byte() % 2 ? 8 : 16;
    desc.invert = in.byte() % 2;
    kvMakeWidthLevel(raw, &desc);
    platform::globalFree(kvMakeDibFromRawImg(raw, &desc, 236));
    platform::globalFree(kvMakeDibFromRawRGBImg(raw, &desc));
    static unsigned short lut[3][256];
    const unsigned short entries = static_cast<unsigned short>(in.byte() + 1);
    platform::globalFree(kvMakeDibFromRawPaletteImg(raw, &desc, lut[0], lut[1], lut[2], entries,
                                                    in.byte() % 2 ? 8 : 16, 256));
    for (int duplicate : {0, 1}) {
        CRawImgDesc grey = desc;
        void* zoomed = kvZoomRawImg(raw, &grey, in.factor(), duplicate);
        if (zoomed != raw)
            platform::globalFree(zoomed);
        CRawImgDesc rgb = desc;
        zoomed = kvZoomRawRGBImg(raw, &rgb, in.factor(), duplicate);
        if (zoomed != raw)
            platform::globalFree(zoomed);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool compressorOpen = [] {
        platform::ScriptedUi ui;
        ui.compressorAnswers.push_back(KvCompressorChoice{kvMotionJpegHandler, 50});
        return kvOpenCompressor(nullptr, 1) == 1;
    }();
    (void)compressorOpen;
    Input in(data, size);
    const bool raw = in.byte() % 2;
    std::uint8_t controls[24];
    for (std::uint8_t& c : controls)
        c = in.byte();
    void* block = blockOf(in.rest(), in.restSize());
    Input control(controls, sizeof(controls));
    if (raw)
        exerciseRaw(block, control);
    else
        exerciseDib(block, control);
    platform::globalFree(block);
    return 0;
}
