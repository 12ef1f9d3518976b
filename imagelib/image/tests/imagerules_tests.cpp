// The image object's attribute and pixel rules on their own: photometric token and class,
// Pixel Aspect Ratio, nominal size, the stored-value model and planar RGB rearrangement.
#include "imagelib/image/imagegeometry.h"
#include "imagelib/image/photometric.h"
#include "imagelib/image/pixelmodel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using gravon::AspectRatio;
using gravon::PhotometricClass;

// The token is the first word after leading spaces or tabs. Text with no word gives MONOCHROME2.
TEST(PhotometricRules, TokenIsTheFirstWordOrMonochrome2) {
    struct Case {
        const char* text;
        const char* token;
    } cases[] = {
        {"MONOCHROME2", "MONOCHROME2"},     {"PALETTE COLOR", "PALETTE"}, {"  RGB ", "RGB"},
        {"\tYBR_FULL_422", "YBR_FULL_422"}, {"", "MONOCHROME2"},          {"    ", "MONOCHROME2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gravon::photometricToken(c.text), c.token) << '"' << c.text << '"';
}

// A longer word keeps only its first 63 characters.
TEST(PhotometricRules, TokenIsCutTo63Characters) {
    std::string longText(100, 'A');
    EXPECT_EQ(gravon::photometricToken(longText.c_str()), std::string(63, 'A'));
}

// Matching is exact and case-sensitive. YBR_FULL_422 counts as RGB but YBR_FULL does not, and
// "PALETTE COLOR" only classifies through its first word, PALETTE.
TEST(PhotometricRules, ClassComesFromTheTokenAlone) {
    struct Case {
        const char* token;
        PhotometricClass expected;
    } cases[] = {
        {"MONOCHROME1", PhotometricClass::Grey}, {"MONOCHROME2", PhotometricClass::Grey},
        {"RGB", PhotometricClass::Rgb},          {"YBR_FULL_422", PhotometricClass::Rgb},
        {"PALETTE", PhotometricClass::Palette},  {"YBR_FULL", PhotometricClass::None},
        {"monochrome2", PhotometricClass::None}, {"RGBA", PhotometricClass::None},
        {"<UNKNOWN>", PhotometricClass::None},   {"PALETTE_COLOR", PhotometricClass::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gravon::classifyPhotometric(c.token), c.expected) << c.token;
}

// The text is vertical\horizontal. Spaces may precede each integer but not the backslash, so "4
// \3" is not parsed.
TEST(AspectRatioRules, ParsingAndSanity) {
    struct Case {
        const char* text;
        std::int32_t vertical;
        std::int32_t horizontal;
        bool weird;
    } cases[] = {
        {"1\\1", 1, 1, false},
        {"1\\2", 1, 2, false},
        {"2\\1", 2, 1, false},
        {" 3\\ 4", 3, 4, false},
        {"1\\10", 1, 10, false},
        {"10\\1", 10, 1, false},
        {"1\\20", 1, 20, true},
        {"0\\1", 0, 1, true},
        {"1\\0", 1, 0, true},
        {"0\\0", 0, 0, true},
        {"-1\\-1", -1, -1, true},
        {"99999999999\\1", 2147483647, 1, true},
        // Fewer than two integers: 1\1 without complaint.
        {"abc", 1, 1, false},
        {"", 1, 1, false},
        {"4", 1, 1, false},
        {"4 \\3", 1, 1, false},
        {"4\\x", 1, 1, false},
        {"4/3", 1, 1, false},
    };
    // Values above the 32-bit range saturate at 2147483647. Anything short of two integers gives
    // 1\1, which is not weird. Zero, negative and 1\20 count as weird, while 1\10 and 10\1 are
    // still accepted.
    for (const Case& c : cases) {
        AspectRatio ratio = gravon::parseAspectRatio(c.text);
        EXPECT_EQ(ratio.vertical, c.vertical) << c.text;
        EXPECT_EQ(ratio.horizontal, c.horizontal) << c.text;
        EXPECT_EQ(gravon::isWeirdAspectRatio(ratio), c.weird) << c.text;
    }
}

TEST(AspectRatioRules, NominalSizeStretchesTheLongerPixelSide) {
    struct Case {
        AspectRatio ratio;
        std::uint16_t columns, rows, width, height;
    } cases[] = {
        {{1, 1}, 256, 200, 256, 200},
        {{1, 2}, 256, 256, 512, 256},
        {{2, 1}, 256, 256, 256, 512},
        {{3, 4}, 3, 3, 4, 3},
        {{4, 3}, 3, 3, 3, 4},
        {{2, 3}, 5, 5, 8, 5},              // 7.5 rounds up
        {{10, 1}, 7000, 7000, 7000, 4464}, // 70000 is kept in 16 bits
    };
    // Only the longer pixel side is stretched. The width becomes columns × horizontal / vertical
    // when horizontal is larger, and the height rows × vertical / horizontal when vertical is
    // larger, with halves rounding up: 2\3 with 5 columns gives 7.5, shown as 8. 10\1 with 7000
    // rows gives 70000, kept in 16 bits as 70000 − 65536 = 4464.
    for (const Case& c : cases) {
        EXPECT_EQ(gravon::nominalWidth(c.columns, c.ratio), c.width)
            << c.ratio.vertical << '\\' << c.ratio.horizontal;
        EXPECT_EQ(gravon::nominalHeight(c.rows, c.ratio), c.height)
            << c.ratio.vertical << '\\' << c.ratio.horizontal;
    }
}

TEST(StoredValueRules, SixteenBitWords) {
    // Each case traces storedWordValue. "truncated toward zero" is 3 × 0.5 − 1024 + 1024 = 1.5,
    // which becomes 1. "sign lost" masks 0xFFFF to 0x0FFF, read as +4095 before 1024 is added.
    // "negative slope" gives −10 and clamps to 0.
    struct Case {
        const char* what;
        gravon::StoredValueRule rule;
        std::uint16_t word;
        std::uint16_t stored;
    } cases[] = {
        {"defaults keep the word", {16, 15, 0, 1.0, -1024.0}, 1234, 1234},
        {"masked to the high bit", {16, 11, 0, 1.0, -1024.0}, 0xF123, 0x0123},
        {"high bit 0 keeps one bit", {16, 0, 0, 1.0, -1024.0}, 0x0003, 1},
        {"intercept 0 raises by 1024", {16, 15, 0, 1.0, 0.0}, 100, 1124},
        {"CT air", {16, 15, 1, 1.0, -1024.0}, 0, 0},
        {"CT water", {16, 15, 1, 1.0, -1024.0}, 1024, 1024},
        {"signed below zero clamps", {16, 15, 1, 1.0, -1024.0}, std::uint16_t(-5), 0},
        {"signed HU with intercept 0", {16, 15, 1, 1.0, 0.0}, std::uint16_t(-1000), 24},
        {"sign lost under a low high bit", {16, 11, 1, 1.0, 0.0}, 0xFFFF, 0x0FFF + 1024},
        {"slope scales", {16, 15, 0, 2.0, -1024.0}, 100, 200},
        {"truncated toward zero", {16, 15, 0, 0.5, -1024.0}, 3, 1},
        {"low 16 bits of a large result", {16, 15, 0, 1.0, 0.0}, 65000, (65000 + 1024) & 0xFFFF},
        {"negative slope clamps", {16, 15, 0, -1.0, -1024.0}, 10, 0},
        {"high bit beyond 15", {16, 31, 0, 1.0, -1024.0}, 0xFFFF, 0xFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gravon::storedWordValue(c.word, c.rule), c.stored) << c.what;
}

TEST(StoredValueRules, NonsenseRescaleNeverLeavesSixteenBits) {
    // A huge result is a multiple of 65536 in floating point: its low 16 bits are 0.
    gravon::StoredValueRule rule{16, 15, 0, 1e300, 0.0};
    EXPECT_EQ(gravon::storedWordValue(2, rule), 0);
    // Infinity saturates to 0xFFFF, while NaN falls to 0 like a negative result.
    rule.rescaleSlope = std::numeric_limits<double>::infinity();
    EXPECT_EQ(gravon::storedWordValue(2, rule), 0xFFFF);
    rule.rescaleSlope = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(gravon::storedWordValue(2, rule), 0);
}

TEST(StoredValueRules, FramesConvertInPlace) {
    std::vector<unsigned char> bytes = {0x00, 0x7F, 0x80, 0xFF, 0x10};
    gravon::StoredValueRule signedBytes{8, 7, 1, 1.0, 0.0};
    // 0x80 and 0xFF are negative as signed bytes and become 0; 0x7F and 0x10 stay.
    gravon::convertToStoredValues(bytes.data(), bytes.size(), signedBytes);
    EXPECT_EQ(bytes, (std::vector<unsigned char>{0x00, 0x7F, 0x00, 0x00, 0x10}));

    // Unsigned bytes are stored as they are: no rescale below 9 bits.
    std::vector<unsigned char> unsignedBytes = {0x00, 0x80, 0xFF};
    gravon::convertToStoredValues(unsignedBytes.data(), unsignedBytes.size(),
                                  {8, 7, 0, 2.0, 100.0});
    EXPECT_EQ(unsignedBytes, (std::vector<unsigned char>{0x00, 0x80, 0xFF}));

    // Little-endian words: 0x0010 and 0xFC18 (-1000).
    std::vector<unsigned char> words = {0x10, 0x00, 0x18, 0xFC};
    gravon::convertToStoredValues(words.data(), 2, {16, 15, 1, 1.0, 0.0});
    // 0x0010 becomes 16 + 1024 = 0x0410, and -1000 becomes 24. Both are written back
    // little-endian.
    EXPECT_EQ(words, (std::vector<unsigned char>{0x10, 0x04, 24, 0x00}));
}

TEST(StoredValueRules, LargeFramesGetTheSameValuesAsSmallOnes) {
    // More pixels than 16-bit words: every word twice, in both byte orders of the counter.
    const gravon::StoredValueRule rule{16, 11, 1, 0.5, -900.0};
    // With more than 65536 pixels the conversion goes through the word table. Each result is
    // checked against storedWordValue on the original word, so the table and direct paths must
    // agree.
    const std::size_t pixelCount = 2 * 65536 + 3;
    std::vector<unsigned char> words(2 * pixelCount);
    for (std::size_t i = 0; i < pixelCount; ++i) {
        // The first 65536 pixels take each word once; the rest take the counter with its bytes
        // swapped, cut to 16 bits.
        std::uint16_t word = std::uint16_t(i < 65536 ? i : (i << 8) | (i >> 8));
        words[2 * i] = std::uint8_t(word & 0xFF);
        words[2 * i + 1] = std::uint8_t(word >> 8);
    }
    std::vector<unsigned char> converted = words;
    gravon::convertToStoredValues(converted.data(), pixelCount, rule);
    for (std::size_t i = 0; i < pixelCount; ++i) {
        std::uint16_t word = std::uint16_t(words[2 * i] | (words[2 * i + 1] << 8));
        std::uint16_t stored = std::uint16_t(converted[2 * i] | (converted[2 * i + 1] << 8));
        ASSERT_EQ(stored, gravon::storedWordValue(word, rule)) << "pixel " << i;
    }
}

TEST(PlanarRgb, PlanesBecomeTriplets) {
    const std::vector<unsigned char> planar = {1, 2, 3, 4, 11, 12, 13, 14, 21, 22, 23, 24};
    std::vector<unsigned char> interleaved(planar.size());
    // Four one-byte pixels per plane; sampleBytes defaults to 1.
    gravon::interleavePlanarRgb(planar.data(), interleaved.data(), 4);
    EXPECT_EQ(interleaved,
              (std::vector<unsigned char>{1, 11, 21, 2, 12, 22, 3, 13, 23, 4, 14, 24}));
}

} // namespace
