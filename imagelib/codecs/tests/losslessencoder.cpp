/*
 * Builds a lossless JPEG stream by hand and makes test samples for it. `encodeLossless` writes
 * SOI, one Huffman table built from `codeCounts`, an optional restart interval, the lossless frame
 * and scan headers, then the entropy-coded differences and EOI. `canonicalCodes` turns the counts
 * into codes, with code i for difference category i. `BitWriter` appends those codes to the same
 * vector that holds the headers. Because of this, headers and restart markers may be inserted only
 * while the writer has no pending bits, which is why `pad` is called before each marker.
 * `losslessSamples` makes repeatable samples whose low point-transform bits are zero, so a round
 * trip can compare them exactly.
 */
#include "losslessencoder.h"

#include <array>

namespace gravon::test {
namespace {

// Categories 0 to 6 in 3 bits, then one more bit for each category up to 16 in 13 bits.
constexpr std::array<std::uint8_t, 17> codeCounts = {0, 0, 0, 7, 1, 1, 1, 1, 1,
                                                     1, 1, 1, 1, 1, 0, 0, 0};

// `bits` holds the code right-aligned, and `length` is its number of bits.
struct Code {
    unsigned bits;
    int length;
};

// Assigns canonical codes length by length. Lengths 1 and 2 have no codes, so length 3 gives
// categories 0 to 6 the codes 000 to 110. Then 7 is shifted to 1110 for category 7, and so on, up
// to 1111111111110 for category 16. A run of 13 one bits is therefore never a code.
std::array<Code, 17> canonicalCodes() {
    std::array<Code, 17> codes{};
    unsigned code = 0;
    int symbol = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < codeCounts[std::size_t(length)]; ++i)
            codes[std::size_t(symbol++)] = Code{code++, length};
        // The code is shifted even for a length with no codes, so the zero counts at lengths 1 and
        // 2 keep it at 0 until length 3.
        code <<= 1;
    }
    return codes;
}

class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    // Emits the low `length` bits of `bits` most significant first, completing a byte every eighth
    // bit.
    void put(unsigned bits, int length) {
        for (int i = length - 1; i >= 0; --i) {
            byte_ = std::uint8_t(byte_ << 1 | ((bits >> i) & 1));
            if (++filled_ == 8)
                flushByte();
        }
    }
    // Pads the last byte with one bits, as T.81 asks before a marker.
    void pad() {
        // Does nothing when no bits are pending, so it never adds a whole byte of ones.
        while (filled_)
            put(1, 1);
    }

private:
    void flushByte() {
        out_.push_back(byte_);
        // Byte stuffing: a data byte of 0xFF is followed by 0x00 so that a decoder does not read
        // it as a marker.
        if (byte_ == 0xFF)
            out_.push_back(0x00);
        byte_ = 0;
        filled_ = 0;
    }
    std::vector<std::uint8_t>& out_;
    std::uint8_t byte_ = 0;
    int filled_ = 0;
};

// Big-endian, keeping only the low 16 bits of `value`.
void putWord(std::vector<std::uint8_t>& out, int value) {
    out.push_back(std::uint8_t(value >> 8));
    out.push_back(std::uint8_t(value));
}

// Ra is the left sample, Rb the one above and Rc the one above-left, as the call in
// `encodeLossless` passes them. Any predictor outside 1 to 7 predicts 0.
int prediction(int predictor, int ra, int rb, int rc) {
    switch (predictor) {
    case 1:
        return ra;
    case 2:
        return rb;
    case 3:
        return rc;
    case 4:
        return ra + rb - rc;
    case 5:
        return ra + ((rb - rc) >> 1);
    case 6:
        return rb + ((ra - rc) >> 1);
    case 7:
        return (ra + rb) >> 1;
    default:
        return 0;
    }
}

} // namespace

// `samples` must hold width x height x components values; the size is not checked before indexing.
std::vector<std::uint8_t> encodeLossless(const std::vector<int>& samples,
                                         const LosslessOptions& o) {
    std::vector<std::uint8_t> out = {0xFF, 0xD8};
    out.insert(out.end(), {0xFF, 0xC4});
    int symbols = 0;
    for (std::uint8_t count : codeCounts)
        symbols += count;
    // Segment length = 2 length bytes + 1 class/index byte + 16 counts + 17 symbols = 36.
    putWord(out, 2 + 1 + 16 + symbols);
    out.push_back(0x00);
    // Index 0 of `codeCounts` is skipped, because the segment lists counts for code lengths 1 to
    // 16 only.
    out.insert(out.end(), codeCounts.begin() + 1, codeCounts.end());
    for (int s = 0; s < symbols; ++s)
        out.push_back(std::uint8_t(s));
    if (o.restartRows) {
        out.insert(out.end(), {0xFF, 0xDD});
        putWord(out, 4);
        // Every MCU is one pixel position with all components interleaved, so the interval is rows
        // x width. For example, 3 rows of 23 pixels gives 69.
        putWord(out, o.restartRows * o.width);
    }
    out.insert(out.end(), {0xFF, 0xC3});
    // Frame header length is 8 plus 3 per component, for example 11 for one component.
    putWord(out, 8 + 3 * o.components);
    out.push_back(std::uint8_t(o.precision));
    putWord(out, o.height);
    putWord(out, o.width);
    out.push_back(std::uint8_t(o.components));
    for (int c = 0; c < o.components; ++c)
        out.insert(out.end(), {std::uint8_t(c + 1), 0x11, 0x00});
    out.insert(out.end(), {0xFF, 0xDA});
    putWord(out, 6 + 2 * o.components);
    out.push_back(std::uint8_t(o.components));
    for (int c = 0; c < o.components; ++c)
        out.insert(out.end(), {std::uint8_t(c + 1), 0x00});
    // The predictor goes where Ss sits, Se is 0, and the point transform is the low nibble of the
    // last byte.
    out.insert(out.end(), {std::uint8_t(o.predictor), 0x00, std::uint8_t(o.pointTransform)});

    const std::array<Code, 17> codes = canonicalCodes();
    BitWriter bits(out);
    const int n = o.components;
    // Every sample is shifted right by the point transform before it is predicted or coded, so the
    // stream carries the reduced values.
    auto value = [&](int x, int y, int c) {
        return samples[std::size_t((y * o.width + x) * n + c)] >> o.pointTransform;
    };
    int restarts = 0;
    for (int y = 0; y < o.height; ++y) {
        // A restart falls before every `restartRows`-th row except row 0. Markers cycle through
        // 0xD0 to 0xD7 by the low three bits of the count.
        const bool restart = o.restartRows && y > 0 && y % o.restartRows == 0;
        if (restart) {
            bits.pad();
            out.insert(out.end(), {0xFF, std::uint8_t(0xD0 + (restarts++ & 7))});
        }
        const bool first = y == 0 || restart;
        for (int x = 0; x < o.width; ++x) {
            for (int c = 0; c < n; ++c) {
                int predicted;
                if (first)
                    predicted =
                        x == 0 ? 1 << (o.precision - o.pointTransform - 1) : value(x - 1, y, c);
                else if (x == 0)
                    predicted = value(x, y - 1, c);
                else
                    predicted = prediction(o.predictor, value(x - 1, y, c), value(x, y - 1, c),
                                           value(x - 1, y - 1, c));
                // The difference is taken modulo 2^16, as the decoder computes it.
                int difference = (value(x, y, c) - predicted) & 0xFFFF;
                // 0x8000 is sent as category 16 alone, with no extra bits.
                if (difference == 0x8000) {
                    bits.put(codes[16].bits, codes[16].length);
                    continue;
                }
                if (difference > 0x8000)
                    difference -= 0x10000;
                const int magnitude = difference < 0 ? -difference : difference;
                int category = 0;
                // Category is the bit count of the magnitude: for example 5 needs 3 bits, and 0
                // gives category 0 with no extra bits.
                while ((1 << category) <= magnitude)
                    ++category;
                bits.put(codes[std::size_t(category)].bits, codes[std::size_t(category)].length);
                if (category)
                    bits.put(
                        unsigned(difference < 0 ? difference + (1 << category) - 1 : difference),
                        category);
            }
        }
    }
    // Pads the last partial byte with ones before EOI, so the marker starts on a byte boundary.
    bits.pad();
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

// A linear congruential generator with a fixed seed makes every call for the same options return
// the same samples. The step wraps modulo 2^32, and `noise >> 28` adds 0 to 15.
std::vector<int> losslessSamples(const LosslessOptions& o) {
    std::vector<int> samples;
    const int top = (1 << o.precision) - 1;
    std::uint32_t noise = 99;
    for (int y = 0; y < o.height; ++y)
        for (int x = 0; x < o.width; ++x)
            for (int c = 0; c < o.components; ++c) {
                noise = noise * 1664525u + 1013904223u;
                // Smooth ramps with noise and a few jumps across the whole range.
                int v = (x * top) / o.width / 2 + (y * top) / o.height / 3 + c * top / 7 +
                        int(noise >> 28);
                if ((x + y) % 11 == 0)
                    v = top - v;
                // Wraps v into 0 to top, including negative values, then clears the low
                // point-transform bits. The encoder's shift then loses nothing, and the decoded
                // image can equal the samples exactly.
                samples.push_back(((v % (top + 1)) + top + 1) % (top + 1) >>
                                  o.pointTransform << o.pointTransform);
            }
    return samples;
}

} // namespace gravon::test
