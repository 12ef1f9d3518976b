/*
 * Decodes a lossless, Huffman-coded JPEG frame in two stages. HeaderParser walks marker segments
 * from SOI to the first SOS, filling a StreamHeader with frame size, Huffman tables, restart
 * interval and scan parameters, and stops where the scan data begins. decodeLosslessJpeg checks
 * that header against the FrameLayout, then hands the bytes after the scan header to ScanDecoder.
 * ScanDecoder predicts each sample from its neighbours, adds the Huffman-coded difference and
 * stores the image row by row. Every text goes to CodecMessages; fatal ones end in false, while
 * warnings let decoding go on.
 */
#include "imagelib/codecs/losslessjpeg.h"

#include "imagelib/codecs/jpegentropy.h"
#include "imagelib/codecs/jpegframedefects.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace gravon {
namespace {

constexpr std::uint8_t markerSOF0 = 0xC0, markerSOF1 = 0xC1, markerSOF3 = 0xC3;
constexpr std::uint8_t markerDHT = 0xC4, markerSOI = 0xD8, markerEOI = 0xD9, markerSOS = 0xDA;
constexpr std::uint8_t markerDQT = 0xDB, markerDRI = 0xDD, markerTEM = 0x01;

// snprintf bounds the text to 96 characters. The patterns passed in here each take a single int.
std::string format(const char* pattern, int value) {
    char text[96];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

struct FrameComponent {
    int id = 0;
};

struct ScanComponent {
    int frameIndex = 0;
    // Points into StreamHeader::tables, so it is only usable while that StreamHeader lives.
    const LosslessHuffmanTable* table = nullptr;
};

// What the marker segments before the first scan say.
struct StreamHeader {
    bool haveFrame = false;
    int precision = 0;
    int height = 0;
    int width = 0;
    std::vector<FrameComponent> components;
    // Indexed by DHT table number 0 to 3. A scan component picks its table by the high nibble of
    // its table selector.
    std::array<LosslessHuffmanTable, 4> tables;
    // Samples per restart interval as given by DRI. 0 means no restart markers are expected.
    unsigned restartInterval = 0;
    std::vector<ScanComponent> scan;
    int predictor = 0;
    int pointTransform = 0;
};

// Reads the segments up to the first scan's data; a fatal text ends it.
class HeaderParser {
public:
    HeaderParser(std::span<const std::uint8_t> stream, CodecMessages& messages)
        : s_(stream), messages_(messages) {}

    bool parse(StreamHeader& header);
    // After a successful parse, pos_ is just past the SOS segment, which is where entropy-coded
    // data begins.
    std::size_t scanDataStart() const { return pos_; }

private:
    bool fatal(const std::string& text) {
        messages_.error(text);
        return false;
    }
    // Every read is preceded by a has() check, because byte() and word() index without one.
    bool has(std::size_t n) const { return pos_ + n <= s_.size(); }
    int byte() { return s_[pos_++]; }
    int word() {
        const int value = s_[pos_] << 8 | s_[pos_ + 1];
        pos_ += 2;
        return value;
    }
    // The next marker's second byte, skipping anything that is not a marker; 0 at the end.
    int nextMarker();
    bool frameHeader(StreamHeader& header);
    bool huffmanTables(StreamHeader& header);
    bool restartDefinition(StreamHeader& header);
    bool scanHeader(StreamHeader& header);
    void skipSegment();

    std::span<const std::uint8_t> s_;
    CodecMessages& messages_;
    std::size_t pos_ = 0;
};

int HeaderParser::nextMarker() {
    while (has(2)) {
        // FF 00 is a stuffed byte and FF FF is fill, so neither counts as a marker and the scan
        // moves one byte on. For example, FF FF D8 yields D8 after one step.
        if (s_[pos_] == 0xFF && s_[pos_ + 1] != 0xFF && s_[pos_ + 1] != 0x00) {
            pos_ += 2;
            return s_[pos_ - 1];
        }
        ++pos_;
    }
    pos_ = s_.size();
    return 0;
}

bool HeaderParser::parse(StreamHeader& header) {
    if (!has(2) || s_[0] != 0xFF || s_[1] != markerSOI)
        return fatal("Not a JPEG file\n");
    pos_ = 2;
    for (;;) {
        const int marker = nextMarker();
        switch (marker) {
        // Running out of bytes and reaching EOI both mean no scan came before the end.
        case 0:
        case markerEOI:
            messages_.error("Empty JPEG file\n");
            return false;
        case markerSOS:
            return scanHeader(header);
        case markerSOF0:
        case markerSOF1:
        case markerSOF3:
            if (!frameHeader(header))
                return false;
            break;
        case markerDHT:
            if (!huffmanTables(header))
                return false;
            break;
        case markerDRI:
            if (!restartDefinition(header))
                return false;
            break;
        // DQT belongs to DCT processes. It is reported but skipped, so the decode goes on.
        case markerDQT:
            messages_.error("Not a lossless JPEG file.\n");
            skipSegment();
            break;
        // Stand-alone markers carry no length field, so nothing is skipped after the warning.
        case markerTEM:
        case 0xD0:
        case 0xD1:
        case 0xD2:
        case 0xD3:
        case 0xD4:
        case 0xD5:
        case 0xD6:
        case 0xD7:
        case markerSOI:
            messages_.error(format("Warning: unexpected marker 0x%02x", marker));
            break;
        // Other SOFn markers are reported as unsupported. Those and every remaining marker are
        // then skipped by their length field.
        default:
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC8 && marker != 0xCC)
                messages_.error(format("Unsupported SOF marker type 0x%02x", marker));
            skipSegment();
            break;
        }
    }
}

void HeaderParser::skipSegment() {
    if (!has(2)) {
        pos_ = s_.size();
        return;
    }
    const std::size_t length = std::size_t(word());
    // A length below 2 leaves pos_ just past the length field. Otherwise the jump is clamped to
    // the stream end; for example, length 10 read at offset 20 moves pos_ from 22 to 30.
    pos_ = length < 2 ? pos_ : std::min(s_.size(), pos_ + length - 2);
}

bool HeaderParser::frameHeader(StreamHeader& header) {
    if (!has(8))
        return fatal("Bogus SOF length");
    // has(8) covers the fixed fields: 2 bytes of length, 1 of precision, 2 of height, 2 of width
    // and 1 of component count.
    const int length = word();
    header.precision = byte();
    header.height = word();
    header.width = word();
    const int count = byte();
    if (header.height <= 0 || header.width <= 0 || count <= 0)
        return fatal("Empty JPEG image (DNL not supported)");
    if (header.precision < 2 || header.precision > 16)
        return fatal("Unsupported JPEG data precision");
    // Each component adds three bytes to the fixed eight, so three components need a length of 17.
    if (length != 8 + 3 * count || !has(std::size_t(3 * count)))
        return fatal("Bogus SOF length");
    header.components.assign(std::size_t(count), FrameComponent{});
    for (FrameComponent& component : header.components) {
        component.id = byte();
        const int sampling = byte();
        byte(); // quantisation table: no use in the lossless process
        // Only 1x1 sampling is accepted, so every pixel carries exactly one sample of each
        // component.
        if (sampling != 0x11)
            return fatal("Error: Downsampling is not supported.\n");
    }
    header.haveFrame = true;
    return true;
}

bool HeaderParser::huffmanTables(StreamHeader& header) {
    if (!has(2))
        return fatal("Bogus DHT counts");
    const std::size_t length = std::size_t(word());
    // The end < pos_ test catches a length below 2, whose subtraction wraps around to a huge end.
    const std::size_t end = pos_ + length - 2;
    if (end > s_.size() || end < pos_)
        return fatal("Bogus DHT counts");
    while (pos_ < end) {
        int index = byte();
        // Class 1 tables are reported, then stored under their low-nibble number, and decoding
        // continues.
        if ((index & 0xF0) == 0x10) {
            messages_.error("Huffman table for lossless JPEG is not defined.\n");
            index &= 0x0F;
        }
        if (index > 3)
            return fatal(format("Bogus DHT index %d", index));
        if (pos_ + 16 > end)
            return fatal("Bogus DHT counts");
        // counts[0] stays unused, so counts[L] holds the number of codes of length L bits for L
        // from 1 to 16.
        std::uint8_t counts[17] = {};
        int total = 0;
        for (int length = 1; length <= 16; ++length)
            total += counts[length] = std::uint8_t(byte());
        // At most 256 symbols are allowed, and their bytes must lie inside this segment.
        if (total > 256 || pos_ + std::size_t(total) > end)
            return fatal("Bogus DHT counts");
        // A false from define ends the parse. Otherwise pos_ steps over the symbol bytes just
        // handed to it.
        if (!header.tables[std::size_t(index)].define(counts, s_.subspan(pos_, std::size_t(total))))
            return fatal("Bogus DHT counts");
        pos_ += std::size_t(total);
    }
    return true;
}

bool HeaderParser::restartDefinition(StreamHeader& header) {
    // DRI's length field must be exactly 4: the field itself plus the two-byte interval.
    if (!has(4) || word() != 4)
        return fatal("Bogus length in DRI");
    header.restartInterval = unsigned(word());
    return true;
}

bool HeaderParser::scanHeader(StreamHeader& header) {
    if (!has(3))
        return fatal("Bogus SOS length");
    const int length = word();
    const int count = byte();
    // The length must be 6 plus two bytes per component, for example 8 for one component. has()
    // covers those pairs plus the three bytes that end the segment.
    if (count < 1 || count > 4 || length != 6 + 2 * count || !has(std::size_t(2 * count + 3)))
        return fatal("Bogus SOS length");
    header.scan.assign(std::size_t(count), ScanComponent{});
    for (ScanComponent& component : header.scan) {
        const int id = byte();
        const int tables = byte();
        std::size_t k = 0;
        // The scan names components by their frame id. k becomes the component's position in the
        // frame, which storeRow uses as the sample's offset within each pixel.
        while (k < header.components.size() && header.components[k].id != id)
            ++k;
        if (k == header.components.size())
            return fatal("Invalid component number in SOS");
        // Only the high nibble, the DC table, is used; the low nibble is ignored.
        const int dcTable = tables >> 4;
        if (dcTable > 3 || !header.tables[std::size_t(dcTable)].defined())
            return fatal("Error: Use of undefined Huffman table\n");
        component.frameIndex = int(k);
        component.table = &header.tables[std::size_t(dcTable)];
    }
    // The predictor is carried in the Ss field. The point transform is the low nibble of the
    // segment's last byte.
    header.predictor = byte();
    byte(); // Se: no use in the lossless process
    header.pointTransform = byte() & 0x0F;
    // A component id repeated in SOS can make the scan longer than the frame; this test rejects
    // that.
    if (header.scan.size() > header.components.size())
        return fatal("Too many components for interleaved scan");
    return true;
}

// ra is the sample to the left, rb the one above and rc the one above-left. Predictor 4 with ra
// 100, rb 120 and rc 110 gives 110. Any other value, 0 included, predicts 0, so the difference
// alone becomes the sample.
int predictedSample(int predictor, int ra, int rb, int rc) {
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

// Decodes the first scan into `out` once the header has been checked against the layout.
class ScanDecoder {
public:
    // Rows hold interleaved samples, width times the scan's component count. A 512-wide
    // three-component image gets 1536 ints per row.
    ScanDecoder(const StreamHeader& header, const FrameLayout& layout,
                std::span<const std::uint8_t> data, std::span<std::uint8_t> out,
                CodecMessages& messages)
        : h_(header), layout_(layout), bits_(data), out_(out), messages_(messages),
          samplesPerRow_(std::size_t(header.width) * header.scan.size()), previous_(samplesPerRow_),
          current_(samplesPerRow_) {}

    bool decode();

private:
    int difference(const LosslessHuffmanTable& table);
    template <int N> void decodeFirstRow();
    template <int Predictor, int N> void decodeRow();
    template <int N> void decodeRowFor(int predictor, bool first);
    void storeRow(int row);

    const StreamHeader& h_;
    const FrameLayout& layout_;
    JpegBitReader bits_;
    std::span<std::uint8_t> out_;
    CodecMessages& messages_;
    std::size_t samplesPerRow_;
    // previous_ and current_ are swapped after each row, so the row above is always in previous_
    // without copying.
    std::vector<int> previous_;
    std::vector<int> current_;
    bool reportedBadCode_ = false;
};

int ScanDecoder::difference(const LosslessHuffmanTable& table) {
    int value;
    // Once per frame: a hostile stream could otherwise write a line for every sample.
    if (!table.difference(bits_, value) && !reportedBadCode_) {
        messages_.error("Corrupt JPEG data: bad Huffman code");
        reportedBadCode_ = true;
    }
    return value;
}

// The first row of the image or of a restart interval: the first samples from the middle of
// the range, the others from their left neighbour.
template <int N> void ScanDecoder::decodeFirstRow() {
    // The first sample starts from half the range of the shifted precision: precision 12 with
    // point transform 2 gives 1 << 9 = 512. max keeps the shift from going negative.
    const int base = 1 << std::max(h_.precision - h_.pointTransform - 1, 0);
    int* cur = current_.data();
    for (std::size_t c = 0; c < N; ++c)
        cur[c] = (base + difference(*h_.scan[c].table)) & 0xFFFF;
    for (std::size_t k = N; k < samplesPerRow_; k += N)
        for (std::size_t c = 0; c < N; ++c)
            cur[k + c] = (cur[k + c - N] + difference(*h_.scan[c].table)) & 0xFFFF;
}

template <int Predictor, int N> void ScanDecoder::decodeRow() {
    int* cur = current_.data();
    const int* prev = previous_.data();
    // The first pixel of a row that is not first in its interval takes the sample above it,
    // whatever the predictor.
    for (std::size_t c = 0; c < N; ++c)
        cur[c] = (prev[c] + difference(*h_.scan[c].table)) & 0xFFFF;
    for (std::size_t k = N; k < samplesPerRow_; k += N)
        for (std::size_t c = 0; c < N; ++c) {
            const std::size_t i = k + c;
            // i - N steps back one pixel within the same component, because samples are
            // interleaved N to a pixel.
            const int predicted = predictedSample(Predictor, cur[i - N], prev[i], prev[i - N]);
            // The mask keeps the sum in 16 bits: a prediction of 65530 plus a difference of 10
            // gives 4.
            cur[i] = (predicted + difference(*h_.scan[c].table)) & 0xFFFF;
        }
}

// Turns the predictor into a template argument, so the per-sample loop has no switch. The first
// row of an interval ignores the predictor.
template <int N> void ScanDecoder::decodeRowFor(int predictor, bool first) {
    if (first)
        return decodeFirstRow<N>();
    switch (predictor) {
    case 1:
        return decodeRow<1, N>();
    case 2:
        return decodeRow<2, N>();
    case 3:
        return decodeRow<3, N>();
    case 4:
        return decodeRow<4, N>();
    case 5:
        return decodeRow<5, N>();
    case 6:
        return decodeRow<6, N>();
    case 7:
        return decodeRow<7, N>();
    default:
        return decodeRow<0, N>();
    }
}

// Writes each sample at its frame component's place in the pixel, shifted left by the point
// transform. Two-byte samples are stored low byte first.
void ScanDecoder::storeRow(int row) {
    const std::size_t n = h_.scan.size();
    const int shift = h_.pointTransform;
    std::uint8_t* rowStart =
        out_.data() + std::size_t(row) * layout_.width * layout_.bytesPerPixel();
    for (std::size_t i = 0; i < samplesPerRow_; i += n) {
        std::uint8_t* pixel = rowStart + (i / n) * layout_.bytesPerPixel();
        for (std::size_t c = 0; c < n; ++c) {
            // A decoded 300 with point transform 2 is stored as 1200, then masked to 16 bits.
            const unsigned value = unsigned(current_[i + c] << shift) & 0xFFFF;
            std::uint8_t* sample =
                pixel + std::size_t(h_.scan[c].frameIndex) * std::size_t(layout_.bytesPerSample);
            sample[0] = std::uint8_t(value);
            if (layout_.bytesPerSample == 2)
                sample[1] = std::uint8_t(value >> 8);
        }
    }
}

bool ScanDecoder::decode() {
    int predictor = h_.predictor;
    // A predictor above 7 falls back to 0, which passes differences through unchanged.
    if (predictor > 7) {
        messages_.error("Warning: Undefined PSV\n");
        predictor = 0;
    }
    // Only whole rows count: an interval of 1024 samples on a 512-wide image expects a marker
    // every two rows. An interval shorter than a row gives 0, and then no restart markers are
    // looked for.
    const unsigned rowsPerInterval = h_.restartInterval / unsigned(h_.width);
    unsigned rowsInInterval = 0;
    int expectedRestart = 0;
    for (int row = 0; row < h_.height; ++row) {
        bool first = row == 0;
        // At each interval boundary the next marker must be RSTn, with n counting 0 to 7 and
        // wrapping. The row after it restarts prediction as a first row.
        if (rowsPerInterval && rowsInInterval == rowsPerInterval) {
            if (bits_.nextMarker() != 0xD0 + expectedRestart) {
                messages_.error("Error: Corrupt JPEG data.  Exiting...\n");
                return false;
            }
            expectedRestart = (expectedRestart + 1) & 7;
            rowsInInterval = 0;
            first = true;
        }
        // Only 1 or 3 components reach this point, because decodeLosslessJpeg refuses every other
        // count.
        if (h_.scan.size() == 1)
            decodeRowFor<1>(predictor, first);
        else
            decodeRowFor<3>(predictor, first);
        storeRow(row);
        std::swap(previous_, current_);
        ++rowsInInterval;
    }
    // Only the first scan is decoded. A following SOS is reported and then ignored.
    if (bits_.nextMarker() == markerSOS) {
        messages_.error("Warning: multiple scans detected in JPEG file\n");
        messages_.error("         not currently supported\n");
        messages_.error("         ignoring extra scans\n");
    }
    return true;
}

// Builds a netpbm-style header: P5 for one component and P6 otherwise. The maximum value is 255 at
// 8 bits, and otherwise follows from the precision; 12 bits gives 4095.
std::string headerText(const StreamHeader& header) {
    const bool grey = header.components.size() == 1;
    char text[64];
    if (header.precision == 8)
        std::snprintf(text, sizeof text, grey ? "P5\n%d %d\n255\n" : "P6\n%d %d\n255\n",
                      header.width, header.height);
    else
        std::snprintf(text, sizeof text, grey ? "P5\n%d %d\n%d\n" : "P6\n%d %d\n%d\n", header.width,
                      header.height, (1 << header.precision) - 1);
    return text;
}

} // namespace

bool decodeLosslessJpeg(std::span<const std::uint8_t> stream, const FrameLayout& layout,
                        std::span<std::uint8_t> out, CodecMessages& messages) {
    // A failed allocation of the header's vectors or the row buffers is caught here, reported, and
    // turned into false.
    try {
        StreamHeader header;
        HeaderParser parser(stream, messages);
        if (!parser.parse(header))
            return false;
        const std::size_t components = header.components.size();
        // Frame and scan must both have 1 or 3 components, and the same count, matching the two
        // template instances of the row decoders.
        if ((components != 1 && components != 3) || header.scan.size() != components) {
            messages.error("Error: Unsupported image format.\n");
            return false;
        }
        // Samples deeper than 8 bits need two bytes per sample in the layout, and out must hold at
        // least layout.bytes().
        if (header.width != layout.width || header.height != layout.height ||
            int(components) != layout.samples ||
            (header.precision > 8 && layout.bytesPerSample != 2) || out.size() < layout.bytes()) {
            messages.error(frameDoesNotMatchImage);
            return false;
        }
        messages.header(headerText(header));
        // The scan decoder reads from just past the SOS segment.
        ScanDecoder scan(header, layout, stream.subspan(parser.scanDataStart()), out, messages);
        return scan.decode();
    } catch (const std::bad_alloc&) {
        messages.error("Not enough memory for mcuROW1\n");
        return false;
    }
}

} // namespace gravon
