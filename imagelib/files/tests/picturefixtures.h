// Fixtures of the picture file tests: bitmaps like the viewer's, file bytes, and ImageMagick as
// the independent reader and writer of the files.
#pragma once

#include "imagelib/bitmap/tests/dibfixtures.h"
#include "korva_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace gravon::test {

inline std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The grey table of a display bitmap: 236 levels from black to white.
inline std::vector<std::uint32_t> displayGreys() {
    std::vector<std::uint32_t> table;
    for (unsigned i = 0; i < 236; ++i) {
        const unsigned grey = i * 255 / 235;
        table.push_back(grey << 16 | grey << 8 | grey);
    }
    return table;
}

// Pixel values below `limit` that differ from row to row and column to column; every value
// appears once there are at least `limit` pixels (`limit` without the factor 97).
inline std::vector<std::uint32_t> patternPixels(int width, int height, unsigned limit) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(static_cast<std::uint32_t>((y * width + x) * 97 % limit));
    return pixels;
}

inline std::vector<std::uint32_t> patternColours(int width, int height) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(static_cast<std::uint32_t>((x * 9) % 256 << 16 | (y * 5) % 256 << 8 |
                                                        (x * y) % 256));
    return pixels;
}

inline Block greyDisplayDib(int width, int height) {
    return makeDib(width, height, 8, displayGreys(), patternPixels(width, height, 236));
}

// The picture as red, green, blue bytes, top row first, as ImageMagick gives it.
inline std::vector<std::uint8_t> rgbOf(void* dib) {
    const std::vector<std::uint32_t> pixels = pixelsOf(dib);
    const std::vector<std::uint32_t> table = tableOf(dib);
    const bool indexed = headerOf(dib).biBitCount <= 8;
    std::vector<std::uint8_t> rgb;
    for (std::uint32_t pixel : pixels) {
        const std::uint32_t colour = indexed ? (pixel < table.size() ? table[pixel] : 0) : pixel;
        rgb.push_back(static_cast<std::uint8_t>(colour >> 16));
        rgb.push_back(static_cast<std::uint8_t>(colour >> 8));
        rgb.push_back(static_cast<std::uint8_t>(colour));
    }
    return rgb;
}

// How many different colours the picture shows, as `identify -format %k` counts them.
inline std::size_t colourCount(void* dib) {
    const std::vector<std::uint8_t> rgb = rgbOf(dib);
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        colours.insert(std::uint32_t{rgb[i]} << 16 | std::uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]);
    return colours.size();
}

inline korva::test::CommandResult magick(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"convert"};
    argv.insert(argv.end(), args.begin(), args.end());
    return korva::test::runCommand(argv);
}

// ImageMagick's reading of a picture file as 8-bit red, green, blue, top row first.
inline std::vector<std::uint8_t> magickRgb(const std::filesystem::path& picture) {
    const std::filesystem::path raw = picture.string() + ".rgb";
    const korva::test::CommandResult result =
        magick({picture.string(), "-depth", "8", "rgb:" + raw.string()});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return fileBytes(raw);
}

inline std::string identify(const std::filesystem::path& picture, const std::string& format) {
    const korva::test::CommandResult result =
        korva::test::runCommand({"identify", "-format", format, picture.string()});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return result.output;
}

// The largest difference between two byte pictures of the same size.
inline int largestDifference(const std::vector<std::uint8_t>& a,
                             const std::vector<std::uint8_t>& b) {
    EXPECT_EQ(a.size(), b.size());
    int largest = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        largest = std::max(largest, std::abs(int{a[i]} - int{b[i]}));
    return largest;
}

inline double meanDifference(const std::vector<std::uint8_t>& a,
                             const std::vector<std::uint8_t>& b) {
    EXPECT_EQ(a.size(), b.size());
    double sum = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        sum += std::abs(int{a[i]} - int{b[i]});
    return a.empty() ? 0 : sum / static_cast<double>(a.size());
}

// A little-endian TIFF with its directory first: a 4 × 4 image (unless its tags claim another
// size) in one-row strips of 4 bytes each, whatever its tags say a row needs, and a file that
// ends after `rowsPresent` rows, as a transfer cut short or a hostile writer leaves it. Without
// a photometric value the tag is left out; a colour map (red, then green, then blue words)
// follows the pixels.
struct TinyTiff {
    unsigned bits = 8;
    unsigned samples = 1;
    std::optional<unsigned> photometric = 1;
    unsigned planar = 1;
    int rowsPresent = 4;
    std::vector<std::uint16_t> colorMap = {};
    std::uint32_t width = 4;
    std::uint32_t height = 4;

    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> out{'I', 'I', 42, 0, 8, 0, 0, 0};
        auto put16 = [&](unsigned v) {
            out.push_back(static_cast<std::uint8_t>(v));
            out.push_back(static_cast<std::uint8_t>(v >> 8));
        };
        auto put32 = [&](std::uint32_t v) {
            put16(v & 0xFFFF);
            put16(v >> 16);
        };
        struct Entry {
            unsigned tag, type;
            std::uint32_t count, value;
        };
        // Nine tags in every file, and the two optional ones.
        const std::uint32_t entryCount = 9 + (photometric ? 1 : 0) + (colorMap.empty() ? 0 : 1);
        const std::uint32_t offsetsAt = 8 + 2 + entryCount * 12 + 4;
        const std::uint32_t countsAt = offsetsAt + 16;
        const std::uint32_t pixelsAt = countsAt + 16;
        const std::uint32_t mapAt = pixelsAt + 4 * static_cast<std::uint32_t>(rowsPresent);
        std::vector<Entry> entries = {
            {256, 4, 1, width}, {257, 4, 1, height}, {258, 3, 1, bits}, {259, 3, 1, 1}};
        if (photometric)
            entries.push_back({262, 3, 1, *photometric});
        entries.insert(entries.end(), {{273, 4, 4, offsetsAt},
                                       {277, 3, 1, samples},
                                       {278, 3, 1, 1},
                                       {279, 4, 4, countsAt},
                                       {284, 3, 1, planar}});
        if (!colorMap.empty())
            entries.push_back({320, 3, static_cast<std::uint32_t>(colorMap.size()), mapAt});
        put16(entryCount);
        for (const Entry& e : entries) {
            put16(e.tag);
            put16(e.type);
            put32(e.count);
            put32(e.value);
        }
        put32(0);
        for (std::uint32_t row = 0; row < 4; ++row)
            put32(pixelsAt + 4 * row);
        for (int row = 0; row < 4; ++row)
            put32(4);
        for (int row = 0; row < rowsPresent; ++row)
            for (int x = 0; x < 4; ++x)
                out.push_back(static_cast<std::uint8_t>(row * 40 + x));
        for (std::uint16_t word : colorMap)
            put16(word);
        return out;
    }
};

} // namespace gravon::test
