// The palette colour lookup tables of a PALETTE COLOR image and their descriptor, read once
// when the image is loaded.
#include "imagelib/image/dicomimage.h"

#include "imagelib/bitmap/diagnostic.h"
#include "imagelib/image/datasetfile.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Tables always cover every 16-bit index, so a per-pixel lookup can never leave them.
constexpr std::size_t paletteTableMinimumWords = 65536;

struct PaletteTable {
    std::unique_ptr<std::uint16_t[]> words;
    std::size_t valueBytes = 0;
};

// The Palette Color Lookup Table Data element, or its retired large form.
PaletteTable readTable(const gravon::DataSetFile& dataSet, std::uint16_t element,
                       std::uint16_t retiredElement) {
    PaletteTable table;
    const DCT_Node* node = dataSet.find(0x0028, element);
    if (!node)
        node = dataSet.find(0x0028, retiredElement);
    if (!node)
        return table;
    std::size_t bytes =
        std::max(2 * std::size_t(node->valueLength) + 4, 2 * paletteTableMinimumWords);
    table.words.reset(new (std::nothrow) std::uint16_t[bytes / 2]());
    if (!table.words)
        return table;
    table.valueBytes = std::size_t(node->GetValue(table.words.get(), unsigned(bytes)));
    return table;
}

} // namespace

int KVT_DicomImage::InitPaletteData() {
    gravon::DataSetFile dataSet(fileName, dcOpenEverything);
    if (!dataSet)
        return 0;
    PaletteTable red = readTable(dataSet, 0x1201, 0x1211);
    PaletteTable green = readTable(dataSet, 0x1202, 0x1212);
    PaletteTable blue = readTable(dataSet, 0x1203, 0x1213);

    const DCT_Node* descriptor = dataSet.find(0x0028, 0x1101);
    if (!descriptor)
        descriptor = dataSet.find(0x0028, 0x1111);
    if (descriptor) {
        lutEntries = std::int16_t(descriptor->GetUSValue(0));
        lutBits = std::uint8_t(descriptor->GetUSValue(2) & 0xFF);
    }

    // A descriptor promising more entries than a table holds would make the display read
    // colours that the file never gave: such a palette is not used at all.
    std::size_t entries = lutEntries == 0 ? 65536 : std::uint16_t(lutEntries);
    bool usable = descriptor && red.words && green.words && blue.words;
    for (const PaletteTable* table : {&red, &green, &blue})
        usable = usable && table->valueBytes / 2 >= entries;
    if (!usable) {
        gravon::diagnostic("InitPaletteData () : Palette tables missing or shorter than their "
                           "descriptor");
        return 0;
    }
    redLut = std::move(red.words);
    greenLut = std::move(green.words);
    blueLut = std::move(blue.words);
    return 1;
}

bool KVT_DicomImage::HasUsablePalette() const {
    if (!redLut || !greenLut || !blueLut)
        return false;
    // Up to 256 entries fit an 8-bit bitmap's colour table; larger tables (0 stands for 65536)
    // are looked up per pixel, which needs 16-bit indices.
    std::uint16_t entries = std::uint16_t(lutEntries);
    if (entries >= 1 && entries <= 256)
        return true;
    return bitsAllocated == 16;
}
