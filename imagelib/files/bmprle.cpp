/*
 * Expands run-length coded BMP pixels into rows. expandBmpRle reads two-byte codes and hands each
 * pixel to a RowWriter. The writer's cursor starts at the first stored row, moves right with each
 * pixel, jumps to the next row on end-of-line and moves by a delta when one is given. Pixels
 * outside the width and height are dropped, so decoding carries on past clipped runs. Decoding
 * stops at an end-of-bitmap code or once the cursor passes the last row.
 */
#include "bmprle.h"

namespace gravon {
namespace {

class RowWriter {
public:
    RowWriter(int bitCount, int width, int height, std::size_t stride, std::uint8_t* rows)
        : bitCount_(bitCount), width_(width), height_(height), stride_(stride), rows_(rows) {}

    void put(unsigned value) {
        if (x_ < width_ && y_ < height_) {
            std::uint8_t* row = rows_ + static_cast<std::size_t>(y_) * stride_;
            if (bitCount_ == 8)
                row[x_] = static_cast<std::uint8_t>(value);
            else
                row[x_ / 2] |= static_cast<std::uint8_t>(x_ % 2 ? value & 0x0F : value << 4);
        }
        // The cursor advances even for a clipped pixel, so later pixels never shift left into the
        // picture.
        ++x_;
    }
    void endOfLine() {
        x_ = 0;
        ++y_;
    }
    void move(unsigned dx, unsigned dy) {
        x_ += dx;
        y_ += dy;
    }
    bool pastPicture() const { return y_ >= height_; }

private:
    int bitCount_;
    int width_;
    int height_;
    std::size_t stride_;
    std::uint8_t* rows_;
    // Wide enough that no run of codes can overflow them.
    std::int64_t x_ = 0;
    std::int64_t y_ = 0;
};

} // namespace

bool expandBmpRle(std::span<const std::uint8_t> coded, int bitCount, int width, int height,
                  std::size_t stride, std::uint8_t* rows) {
    RowWriter out(bitCount, width, height, stride, rows);
    std::size_t at = 0;
    // RLE4 bytes hold two pixels, high nibble first: a run of 5 with 0x12 gives 1, 2, 1, 2, 1.
    auto pixelOf = [bitCount](std::uint8_t byte, unsigned i) -> unsigned {
        if (bitCount == 8)
            return byte;
        return i % 2 ? byte & 0x0F : byte >> 4;
    };
    while (at + 2 <= coded.size()) {
        const unsigned count = coded[at];
        const std::uint8_t value = coded[at + 1];
        at += 2;
        if (count > 0) {
            for (unsigned i = 0; i < count; ++i)
                out.put(pixelOf(value, i));
            continue;
        }
        switch (value) {
        case 0:
            out.endOfLine();
            break;
        case 1:
            return true;
        case 2:
            if (at + 2 > coded.size())
                return false;
            out.move(coded[at], coded[at + 1]);
            at += 2;
            break;
        default: {
            // A literal of `value` pixels, its bytes padded to a 16-bit boundary.
            const std::size_t bytes = bitCount == 8 ? value : (value + 1u) / 2;
            if (at + bytes > coded.size())
                return false;
            for (unsigned i = 0; i < value; ++i)
                out.put(pixelOf(coded[at + (bitCount == 8 ? i : i / 2)], i));
            // Literal data is padded to an even byte count. An RLE4 literal of 3 pixels takes 2
            // bytes; an RLE8 one takes 3 bytes plus 1 of padding.
            at += bytes + bytes % 2;
        }
        }
        if (out.pastPicture())
            return true;
    }
    // The data ran out before an end-of-bitmap code or the last row.
    return false;
}

} // namespace gravon
