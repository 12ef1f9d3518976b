// The structure check against streams built byte by byte: nesting at and past the limit in
// every way a parser can be made to recurse, lengths reaching past the allowed size, and
// structures that cannot be followed; the verdict does not depend on how the bytes arrive.
#include "filestructure.h"
#include "structureguard.h"

#include "korva_test_support.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <zlib.h>

namespace korva {
namespace {

using Bytes = std::string;

// Low byte first, so le16(0x1234) gives the bytes 0x34 then 0x12.
Bytes le16(unsigned v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)};
}
Bytes le32(std::uint32_t v) {
    return le16(v & 0xFFFF) + le16(v >> 16);
}
// A tag is its group then its element, each as two little-endian bytes.
Bytes tag(unsigned group, unsigned element) {
    return le16(group) + le16(element);
}
constexpr std::uint32_t kUndefined = 0xFFFFFFFF;

// Explicit VR little endian element headers.
Bytes shortElement(unsigned group, unsigned element, const char* vr, const Bytes& value) {
    // Explicit VR short form: 4 tag bytes, the two VR characters and a 16-bit length, so the
    // header is 8 bytes; with "1.2" the element is 11 bytes.
    return tag(group, element) + vr + le16(static_cast<unsigned>(value.size())) + value;
}
Bytes longHeader(unsigned group, unsigned element, const char* vr, std::uint32_t length) {
    // Explicit VR long form, used here for SQ, OB, OW and UN: tag, VR, two zero reserved bytes and
    // a 32-bit length, 12 bytes of header.
    return tag(group, element) + vr + Bytes(2, '\0') + le32(length);
}
// Items carry no VR in either syntax: 8 bytes of tag and 32-bit length.
Bytes item(std::uint32_t length) {
    return tag(0xFFFE, 0xE000) + le32(length);
}
const Bytes kItemEnd = tag(0xFFFE, 0xE00D) + le32(0);
const Bytes kSequenceEnd = tag(0xFFFE, 0xE0DD) + le32(0);

// `levels` sequences inside each other, undefined lengths throughout.
Bytes undefinedNesting(int levels, const char* vr = "SQ") {
    // Opening headers are appended while closing delimiters are prepended, so the innermost item
    // and sequence close first; levels sequences give a nesting depth of levels, and 128 sits
    // exactly at the default maxDepth.
    Bytes open, close;
    for (int i = 0; i < levels; ++i) {
        open += longHeader(0x0008, 0x1115, vr, kUndefined) + item(kUndefined);
        close = kItemEnd + kSequenceEnd + close;
    }
    return open + shortElement(0x0008, 0x0018, "UI", "1.2") + close;
}

// The same with defined lengths, computed from the inside out.
Bytes definedNesting(int levels) {
    // Built from the inside out so each length covers exactly what it wraps: one level gives an
    // 11-byte element, an item of 19 bytes and a sequence of 12 + 19 = 31 bytes.
    Bytes inner = shortElement(0x0008, 0x0018, "UI", "1.2");
    for (int i = 0; i < levels; ++i) {
        Bytes withItem = item(static_cast<std::uint32_t>(inner.size())) + inner;
        inner = longHeader(0x0008, 0x1115, "SQ", static_cast<std::uint32_t>(withItem.size())) +
                withItem;
    }
    return inner;
}

// Implicit VR: a private element of defined length whose value is items, nested.
Bytes implicitPrivateNesting(int levels) {
    // Implicit VR headers are tag plus 32-bit length with no VR, so the private element looks like
    // any other value; only its first four bytes, an item tag, show the guard that it holds items.
    Bytes inner = tag(0x0008, 0x0018) + le32(4) + "1.2 ";
    for (int i = 0; i < levels; ++i) {
        Bytes withItem = item(static_cast<std::uint32_t>(inner.size())) + inner;
        inner = tag(0x0029, 0x1010) + le32(static_cast<std::uint32_t>(withItem.size())) + withItem;
    }
    return inner;
}

// One follow call with the whole stream, little endian; its return is the final verdict.
StructureVerdict followWhole(const Bytes& bytes, bool explicitVR = true,
                             StructureLimits limits = {}) {
    StructureGuard guard(explicitVR, false, limits);
    return guard.follow(bytes.data(), bytes.size());
}

// One byte per call, so every header is split across calls; verdict() is read at the end because
// it keeps the first failure.
StructureVerdict followByteByByte(const Bytes& bytes, bool explicitVR = true,
                                  StructureLimits limits = {}) {
    StructureGuard guard(explicitVR, false, limits);
    for (char c : bytes)
        guard.follow(&c, 1);
    return guard.verdict();
}

struct Case {
    const char* name;
    Bytes bytes;
    bool explicitVR;
    StructureVerdict expected;
};

TEST(StructureGuard, NestingLengthsAndStructure) {
    StructureLimits small;
    small.maxBytes = 1000;
    // Encapsulated pixel data: an undefined-length OB, an empty first item, one 4-byte fragment
    // and a sequence delimiter.
    const Bytes pixelItems = longHeader(0x7FE0, 0x0010, "OB", kUndefined) + item(0) + item(4) +
                             "abcd" + kSequenceEnd;
    // The UN case declares explicit VR but its item holds implicit headers (tag plus 32-bit
    // length), including an undefined-length sequence; it is Fine only if the guard reads inside
    // the UN value as implicit.
    const Case cases[] = {
        {"undefined lengths at the limit", undefinedNesting(128), true, StructureVerdict::Fine},
        {"undefined lengths past the limit", undefinedNesting(129), true,
         StructureVerdict::TooDeep},
        {"defined lengths at the limit", definedNesting(128), true, StructureVerdict::Fine},
        {"defined lengths past the limit", definedNesting(129), true, StructureVerdict::TooDeep},
        {"UN of undefined length, read as implicit",
         longHeader(0x0009, 0x0010, "UN", kUndefined) + item(kUndefined) + tag(0x0008, 0x0018) +
             le32(4) + "1.2 " + tag(0x0008, 0x1115) + le32(kUndefined) + item(kUndefined) +
             kItemEnd + kSequenceEnd + kItemEnd + kSequenceEnd,
         true, StructureVerdict::Fine},
        {"implicit values holding items past the limit", implicitPrivateNesting(129), false,
         StructureVerdict::TooDeep},
        {"implicit values holding items at the limit", implicitPrivateNesting(128), false,
         StructureVerdict::Fine},
        {"pixel fragments", pixelItems, true, StructureVerdict::Fine},
        {"fragment of undefined length",
         longHeader(0x7FE0, 0x0010, "OB", kUndefined) + item(kUndefined), true,
         StructureVerdict::Malformed},
        {"element inside a sequence", longHeader(0x0008, 0x1115, "SQ", kUndefined) +
                                          shortElement(0x0008, 0x0018, "UI", "1.2"),
         true, StructureVerdict::Malformed},
        {"item longer than its sequence",
         longHeader(0x0008, 0x1115, "SQ", 8) + item(100) + Bytes(100, '\0'), true,
         StructureVerdict::Malformed},
        {"item delimiter in the data set", kItemEnd, true, StructureVerdict::Malformed},
        // DCMTK frames VRs it does not know by rules of its own.
        {"unknown VR", tag(0x0009, 0x1010) + Bytes("px", 2) + le16(4) + Bytes("\xFF\xFF\xFF\xFF", 4),
         true, StructureVerdict::Malformed},
    };
    // Every case must give the same verdict whole and byte by byte.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(followWhole(c.bytes, c.explicitVR), c.expected);
        EXPECT_EQ(followByteByByte(c.bytes, c.explicitVR), c.expected);
    }
}

// A parser told to stop at the Pixel Data reads nothing after it; one inside an item (an icon)
// does not stop it.
TEST(StructureGuard, StopsAtTheDataSetsPixelDataWhenAsked) {
    StructureLimits header;
    header.stopAtPixelData = true;
    // The item delimiter after the pixel value is malformed in a data set, so the verdict shows
    // whether the guard read past the Pixel Data.
    const Bytes afterPixels = longHeader(0x7FE0, 0x0010, "OB", 4) + "abcd" + kItemEnd;
    // The Pixel Data inside the icon item does not stop the guard, so the 129-level nesting after
    // it is still followed and found too deep.
    const Bytes iconThenNesting = longHeader(0x0088, 0x0200, "SQ", kUndefined) + item(kUndefined) +
                                  longHeader(0x7FE0, 0x0010, "OB", 0) + kItemEnd + kSequenceEnd +
                                  undefinedNesting(129);
    const struct {
        const char* name;
        Bytes bytes;
        StructureLimits limits;
        StructureVerdict expected;
    } cases[] = {
        {"damage after the pixel data, whole stream", afterPixels, {}, StructureVerdict::Malformed},
        {"damage after the pixel data, up to it", afterPixels, header, StructureVerdict::Fine},
        {"icon pixel data, then nesting too deep", iconThenNesting, header,
         StructureVerdict::TooDeep},
        {"nesting too deep before the pixel data", undefinedNesting(129) + afterPixels, header,
         StructureVerdict::TooDeep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(followWhole(c.bytes, true, c.limits), c.expected);
        EXPECT_EQ(followByteByByte(c.bytes, true, c.limits), c.expected);
    }

    // Where it stopped: the offset of the Pixel Data's tag, however the bytes arrive.
    const Bytes named = shortElement(0x0010, 0x0010, "PN", Bytes{'A', '^', 'B', ' '}) + afterPixels;
    StructureGuard whole(true, false, header);
    whole.follow(named.data(), named.size());
    EXPECT_TRUE(whole.stopped());
    EXPECT_EQ(whole.stoppedAt(), 12u);
    StructureGuard piecewise(true, false, header);
    for (unsigned char c : named)
        piecewise.follow(&c, 1);
    EXPECT_EQ(piecewise.stoppedAt(), 12u);
}

// With maxBytes 1000: a declared length alone can exceed it before any value arrives, and so can
// an item's length; 12 + 900 = 912 bytes fit; 120 elements of 10 bytes each make 1200 received
// bytes, past the limit though each is small.
TEST(StructureGuard, SizeLimitCountsDeclaredAndReceivedBytes) {
    StructureLimits limits;
    limits.maxBytes = 1000;
    const struct {
        const char* name;
        Bytes bytes;
        StructureVerdict expected;
    } cases[] = {
        {"value claiming 4 GiB", longHeader(0x7FE0, 0x0010, "OW", 0xFFFFFFF0),
         StructureVerdict::TooLarge},
        {"item claiming more than allowed",
         longHeader(0x0008, 0x1115, "SQ", kUndefined) + item(2000), StructureVerdict::TooLarge},
        {"value within the size", longHeader(0x7FE0, 0x0010, "OW", 900) + Bytes(900, 'x'),
         StructureVerdict::Fine},
        {"many small values past the size",
         [] {
             Bytes b;
             for (int i = 0; i < 120; ++i)
                 b += shortElement(0x0010, 0x0010, "PN", "AB");
             return b;
         }(),
         StructureVerdict::TooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(followWhole(c.bytes, true, limits), c.expected);
        EXPECT_EQ(followByteByByte(c.bytes, true, limits), c.expected);
    }
    // Two sequences, two items and one element are five counted objects, more than three.
    StructureLimits fewElements;
    fewElements.maxElements = 3;
    EXPECT_EQ(followWhole(undefinedNesting(2), true, fewElements),
              StructureVerdict::TooLarge);
}

// DCMTK resumes an item's element only while it is the last of the item's sorted list; a stop
// inside any other element makes it read the rest of that value as new elements (such as a
// header declaring 4 GiB), which the guard never followed.
TEST(StructureGuard, SuspendsOnlyWhereTheParserCanResume) {
    // patient is 12 bytes and above (0009,1010) but below (0011,1010); lower and higher are each
    // 12 header bytes plus 16 value bytes.
    const Bytes patient = shortElement(0x0010, 0x0010, "PN", "A^B ");
    const Bytes lower = longHeader(0x0009, 0x1010, "OB", 16) + Bytes(16, '\0');
    const Bytes higher = longHeader(0x0011, 0x1010, "OB", 16) + Bytes(16, '\0');
    const Bytes sequenceOfOne = longHeader(0x0008, 0x1115, "SQ", kUndefined) +
                                item(kUndefined) + shortElement(0x0008, 0x1150, "UI", "1.2 ") +
                                kItemEnd + kSequenceEnd;
    const Bytes pixelItems = longHeader(0x7FE0, 0x0010, "OB", kUndefined) + item(0) + item(4) +
                             "abcd" + kSequenceEnd;
    const Bytes afterPixels = shortElement(0x7FE1, 0x0010, "LO", "AB");
    // stop is how many bytes are followed before suspend(). patient.size() + 14 is 2 bytes into
    // the second element's value, + 12 is right after its header and + 10 is still inside its
    // header, where no element has begun. In the sequence cases, 22 lands inside the item's first
    // header and 30 is 2 bytes into its value. In the item case, 12 + 8 + 12 + 12 + 4 is 4 bytes
    // into the UN value, whose tag is below the item's earlier (0008,1155). Between fragments, 20
    // follows the OB header and the empty first item.
    const struct {
        const char* name;
        Bytes bytes;
        std::size_t stop;
        StructureVerdict expected;
    } cases[] = {
        {"in a value in tag order", patient + higher, patient.size() + 14, StructureVerdict::Fine},
        {"in a value out of tag order", patient + lower, patient.size() + 14,
         StructureVerdict::Malformed},
        {"right after the header out of order", patient + lower, patient.size() + 12,
         StructureVerdict::Malformed},
        {"in the header out of order", patient + lower, patient.size() + 10,
         StructureVerdict::Fine},
        {"after the value out of order", patient + lower + patient, patient.size() + lower.size(),
         StructureVerdict::Fine},
        {"in a repeated element", patient + higher + higher,
         patient.size() + higher.size() + 14, StructureVerdict::Malformed},
        {"in a sequence out of order", patient + sequenceOfOne, patient.size() + 22,
         StructureVerdict::Malformed},
        {"in a sequence in order", sequenceOfOne + patient, 30, StructureVerdict::Fine},
        {"after a sequence out of order", patient + sequenceOfOne,
         patient.size() + sequenceOfOne.size(), StructureVerdict::Fine},
        {"in an item's element out of order",
         longHeader(0x0008, 0x1115, "SQ", kUndefined) + item(kUndefined) +
             shortElement(0x0008, 0x1155, "UI", "1.2 ") + longHeader(0x0008, 0x1150, "UN", 8) +
             Bytes(8, '\0'),
         12 + 8 + 12 + 12 + 4, StructureVerdict::Malformed},
        {"between fragments out of order", afterPixels + pixelItems, afterPixels.size() + 20,
         StructureVerdict::Malformed},
        {"between fragments in order", pixelItems + patient, 20, StructureVerdict::Fine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StructureGuard guard(true, false);
        // The prefix itself must be Fine, so any failure comes from suspend() alone.
        ASSERT_EQ(guard.follow(c.bytes.data(), c.stop), StructureVerdict::Fine);
        EXPECT_EQ(guard.suspend(), c.expected);
        // The whole stream at once has no stop to refuse.
        EXPECT_EQ(followWhole(c.bytes), StructureVerdict::Fine);
    }
}

TEST(StructureGuard, DirectoryRecordsOnlyWhereAllowed) {
    // A Directory Record Sequence holding one item; it passes by default and is refused when
    // directoryRecords is false.
    const Bytes records = longHeader(0x0004, 0x1220, "SQ", kUndefined) + item(kUndefined) +
                          shortElement(0x0004, 0x1430, "CS", "PATIENT ") + kItemEnd +
                          kSequenceEnd;
    StructureLimits network;
    network.directoryRecords = false;
    EXPECT_EQ(followWhole(records), StructureVerdict::Fine);
    EXPECT_EQ(followWhole(records, true, network), StructureVerdict::Malformed);
    // Implicit VR: the tag alone makes DCMTK read the items as records.
    const Bytes implicitRecords = tag(0x0004, 0x1220) + le32(kUndefined) + item(kUndefined) +
                                  kItemEnd + kSequenceEnd;
    EXPECT_EQ(followWhole(implicitRecords, false, network), StructureVerdict::Malformed);
}

// A 128-byte zero preamble, "DICM" and a single meta element naming the transfer syntax, padded
// with a NUL to an even length.
Bytes partTenFile(const std::string& syntax, const Bytes& dataset) {
    Bytes uid = syntax;
    if (uid.size() % 2)
        uid += '\0';
    return Bytes(128, '\0') + "DICM" + shortElement(0x0002, 0x0010, "UI", uid) + dataset;
}

// Negative window bits make zlib write raw deflate data with no zlib header; deflateBound sizes
// the output so one Z_FINISH call completes, and the string is then cut to total_out.
Bytes rawDeflate(const Bytes& in) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes out(deflateBound(&z, in.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The large-value case puts 200000 bytes before the nesting, so the deep nesting lies past a value
// the reader passes over; the bare case has no preamble or meta element.
TEST(FileStructure, FilesPlainDeflatedAndBare) {
    korva::test::TempDir dir("structure");
    const struct {
        const char* name;
        Bytes content;
        StructureVerdict expected;
    } cases[] = {
        {"explicit file past the limit", partTenFile("1.2.840.10008.1.2.1", undefinedNesting(129)),
         StructureVerdict::TooDeep},
        {"explicit file with a large value then nesting",
         partTenFile("1.2.840.10008.1.2.1", longHeader(0x0009, 0x1010, "OB", 200000) +
                                                Bytes(200000, '\0') + undefinedNesting(129)),
         StructureVerdict::TooDeep},
        {"deflated file past the limit",
         partTenFile("1.2.840.10008.1.2.1.99", rawDeflate(undefinedNesting(129))),
         StructureVerdict::TooDeep},
        {"deflated file at the limit",
         partTenFile("1.2.840.10008.1.2.1.99", rawDeflate(undefinedNesting(128))),
         StructureVerdict::Fine},
        {"bare data set past the limit", undefinedNesting(129), StructureVerdict::TooDeep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir.path() / "file.dcm").string();
        // Each case overwrites the same file before it is checked.
        std::ofstream(path, std::ios::binary) << c.content;
        EXPECT_EQ(checkFileStructure(path), c.expected);
    }
    // A path that does not exist gives Fine.
    EXPECT_EQ(checkFileStructure((dir.path() / "missing").string()), StructureVerdict::Fine);
}

} // namespace
} // namespace korva
