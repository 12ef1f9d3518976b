/*
 * Checks the caller's PackedDibs and converts them into one block of DICOM frame pixels.
 * framesFromPictures locks each picture, lets headerProblem reject headers that are not
 * uncompressed 8- or 24-bit bitmaps of usable size, has platform::describeDib locate the colour
 * table and rows, and requires one size throughout. It then chooses grey or RGB for the whole
 * sequence, and convertPicture writes each picture's bottom-up rows, top row first, into that
 * picture's slot. Every block stays locked until conversion ends, because the layouts point into
 * the blocks.
 */
#include "frames.h"

#include "platform/diblayout.h"

#include <cstring>
#include <memory>

namespace calder {
namespace {

using platform::DibLayout;
using platform::LockedBlock;

// Pixel Data of an uncompressed file is one element whose length must fit in 32 bits; far
// below that, a picture this large is a damaged header rather than a capture.
constexpr std::size_t kMaxPixelBytes = std::size_t{1} << 30;

// Luma weights in thousandths with 500 added for rounding: pure red 255 gives (76245 + 500) / 1000
// = 76.
std::uint8_t luminance(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<std::uint8_t>((299 * red + 587 * green + 114 * blue + 500) / 1000);
}

// Grey only for an 8-bit picture whose table is not empty and whose entries all have equal red,
// green and blue; a 24-bit picture never counts.
bool isGreyTable(const DibLayout& layout) {
    if (layout.bitCount != 8 || layout.colors == 0)
        return false;
    for (unsigned i = 0; i < layout.colors; ++i) {
        const platform::RGBQUAD& entry = layout.table[i];
        if (entry.rgbRed != entry.rgbGreen || entry.rgbGreen != entry.rgbBlue)
            return false;
    }
    return true;
}

// Why the picture's header cannot describe a frame, or an empty text.
QString headerProblem(const LockedBlock& block) {
    // The checks run in order, so the first one that fails names the reason.
    if (!block || block.size() < sizeof(platform::BITMAPINFOHEADER))
        return QStringLiteral("The picture cannot be read (no bitmap in memory).");
    platform::BITMAPINFOHEADER header;
    std::memcpy(&header, block.bytes(), sizeof(header));
    if (header.biSize != sizeof(header) || header.biCompression != platform::BI_RGB)
        return QStringLiteral("The picture is not an uncompressed bitmap.");
    if (header.biWidth == 0 || header.biHeight == 0)
        return QStringLiteral("The picture is empty (%1 x %2 pixels).")
            .arg(header.biWidth)
            .arg(header.biHeight);
    // Negative heights (top-down bitmaps) are rejected as well, so convertPicture can rely on
    // bottom-up rows.
    if (header.biWidth < 0 || header.biHeight < 0)
        return QStringLiteral("The picture's size (%1 x %2 pixels) is not valid.")
            .arg(header.biWidth)
            .arg(header.biHeight);
    if (header.biWidth > platform::kMaxDibSide || header.biHeight > platform::kMaxDibSide)
        return QStringLiteral("The picture is %1 x %2 pixels; a DICOM image has at most 65535 "
                              "rows and 65535 columns.")
            .arg(header.biWidth)
            .arg(header.biHeight);
    if (header.biBitCount != 8 && header.biBitCount != 24)
        return QStringLiteral("The picture has %1 bits per pixel; only 8-bit pictures with a "
                              "colour table and 24-bit pictures can be written.")
            .arg(header.biBitCount);
    // Checked at three bytes per pixel whatever colour is chosen later.
    if (std::size_t(header.biWidth) * std::size_t(header.biHeight) * 3 > kMaxPixelBytes)
        return QStringLiteral("The picture is too large to be written.");
    return {};
}

// Writes the picture's rows, top first, as grey or RGB bytes at `out`.
void convertPicture(const DibLayout& layout, FrameColour colour, std::uint8_t* out) {
    for (int y = 0; y < layout.height; ++y) {
        // Bitmap rows are stored bottom-up, so output row y comes from stored row height - 1 - y.
        const std::uint8_t* row =
            layout.bits + static_cast<std::size_t>(layout.height - 1 - y) * layout.stride;
        for (int x = 0; x < layout.width; ++x) {
            std::uint8_t red = 0, green = 0, blue = 0;
            if (layout.bitCount == 24) {
                blue = row[3 * x];
                green = row[3 * x + 1];
                red = row[3 * x + 2];
            } else if (row[x] < layout.colors) {
                const platform::RGBQUAD& entry = layout.table[row[x]];
                red = entry.rgbRed;
                green = entry.rgbGreen;
                blue = entry.rgbBlue;
            }
            if (colour == FrameColour::Monochrome2) {
                *out++ = red == green && green == blue ? red : luminance(red, green, blue);
            } else {
                *out++ = red;
                *out++ = green;
                *out++ = blue;
            }
        }
    }
}

} // namespace

FramesOrReason framesFromPictures(void* const* pictures, int count, bool monochrome) {
    if (!pictures || count < 1)
        return {std::nullopt, QStringLiteral("There is no picture to write.")};

    // unique_ptr keeps each LockedBlock at a fixed address while the vector grows, so the layouts
    // that point into the blocks stay valid until the function returns.
    std::vector<std::unique_ptr<LockedBlock>> blocks;
    std::vector<DibLayout> layouts;
    bool allGrey = true;
    for (int i = 0; i < count; ++i) {
        blocks.push_back(std::make_unique<LockedBlock>(pictures[i]));
        const QString problem = headerProblem(*blocks.back());
        // With several pictures the reason is prefixed, e.g. "Picture 2 of 3: ...".
        if (!problem.isEmpty())
            return {std::nullopt,
                    count > 1
                        ? QStringLiteral("Picture %1 of %2: %3").arg(i + 1).arg(count).arg(problem)
                        : problem};
        const std::optional<DibLayout> layout = platform::describeDib(*blocks.back());
        if (!layout)
            return {std::nullopt, QStringLiteral("The picture's colour table or pixel rows are "
                                                 "missing from its memory block.")};
        if (!layouts.empty() &&
            (layout->width != layouts[0].width || layout->height != layouts[0].height))
            return {std::nullopt, QStringLiteral("The pictures of a sequence must all have the "
                                                 "same size (picture %1 is %2 x %3, the first "
                                                 "%4 x %5).")
                                      .arg(i + 1)
                                      .arg(layout->width)
                                      .arg(layout->height)
                                      .arg(layouts[0].width)
                                      .arg(layouts[0].height)};
        allGrey = allGrey && isGreyTable(*layout);
        layouts.push_back(*layout);
    }

    Frames frames;
    frames.width = layouts[0].width;
    frames.height = layouts[0].height;
    frames.count = count;
    // One colour serves every frame: without monochrome, a single picture that is not an all-grey
    // 8-bit picture makes the whole sequence RGB.
    frames.colour = monochrome || allGrey ? FrameColour::Monochrome2 : FrameColour::Rgb;
    const std::size_t samples = frames.colour == FrameColour::Rgb ? 3 : 1;
    const std::size_t frameBytes = std::size_t(frames.width) * std::size_t(frames.height) * samples;
    // A 1024 x 1024 RGB frame is 3145728 bytes, so 341 frames fit under the 1 GiB limit and 342 do
    // not.
    if (frameBytes * std::size_t(count) > kMaxPixelBytes)
        return {std::nullopt, QStringLiteral("The %1 pictures are too large to be written as "
                                             "one image.")
                                  .arg(count)};
    // Short memory becomes a reason rather than an exception thrown out through the C interface.
    try {
        frames.bytes.resize(frameBytes * std::size_t(count));
    } catch (const std::bad_alloc&) {
        return {std::nullopt, QStringLiteral("Not enough memory for the image's pixels.")};
    }
    for (int i = 0; i < count; ++i)
        convertPicture(layouts[std::size_t(i)], frames.colour,
                       frames.bytes.data() + frameBytes * std::size_t(i));
    // The blocks are unlocked when their vector is destroyed on return.
    return {std::move(frames), {}};
}

} // namespace calder
