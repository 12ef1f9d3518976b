// Damaged and hostile files: opening gives null or a tree on which every getter stays inside
// its value and the caller's buffer.
#include "contracts/morvel32.h"
#include "exercise_tree.h"
#include "fixtures.h"

#include "korva_test_support.h"

#include <dcmtk/dcmdata/dcfilefo.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <functional>

namespace {

using namespace morvel::test;
using Bytes = std::vector<unsigned char>;

void writeBytes(const std::filesystem::path& path, const Bytes& bytes) {
    // Truncates any earlier contents, because the tests write to the same path again and again.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// An explicit little-endian element, written by hand so that its VR and length can lie.
void element(Bytes& out, unsigned short group, unsigned short elem, const char* vr,
             const Bytes& value, long long claimedLength = -1) {
    const auto put16 = [&](unsigned v) {
        out.push_back(static_cast<unsigned char>(v & 0xFF));
        out.push_back(static_cast<unsigned char>(v >> 8));
    };
    put16(group);
    put16(elem);
    out.push_back(static_cast<unsigned char>(vr[0]));
    out.push_back(static_cast<unsigned char>(vr[1]));
    // By default the real size is written. 0xFFFFFFFF gives an undefined length, and any other
    // claimedLength can differ from the bytes that actually follow.
    const unsigned length = claimedLength >= 0 ? static_cast<unsigned>(claimedLength)
                                               : static_cast<unsigned>(value.size());
    const std::string v(vr);
    // Long-form VRs write two reserved zero bytes and then a 32-bit length. All others, including
    // made-up names such as "zz", get a 16-bit length, of which put16 keeps only the low 16 bits.
    const bool longForm = v == "OB" || v == "OW" || v == "UN" || v == "SQ" || v == "UT";
    if (longForm) {
        put16(0);
        put16(length & 0xFFFF);
        put16(length >> 16);
    } else {
        put16(length);
    }
    out.insert(out.end(), value.begin(), value.end());
}

Bytes text(const char* s) {
    return Bytes(s, s + std::strlen(s));
}

Bytes partTenHeader(const char* transferSyntax = "1.2.840.10008.1.2.1") {
    // Writes the 128-byte zero preamble, then "DICM", then a meta header holding only the transfer
    // syntax UID, with no group length. The default syntax is explicit VR little endian.
    Bytes out(128, 0);
    out.insert(out.end(), {'D', 'I', 'C', 'M'});
    element(out, 0x0002, 0x0010, "UI", text(transferSyntax));
    return out;
}

// A DICOMDIR of one record holding the elements `record`.
Bytes dicomdirWithRecord(const Bytes& record) {
    Bytes out = partTenHeader();
    element(out, 0x0004, 0x1220, "SQ", {}, 0xFFFFFFFF);
    // The item length is written as one byte with three zero bytes after it, so a record must be
    // under 256 bytes. The sequence has undefined length and is closed by the sequence delimiter
    // appended below.
    const auto length = static_cast<unsigned char>(record.size());
    out.insert(out.end(), {0xFE, 0xFF, 0x00, 0xE0, length, 0x00, 0x00, 0x00});
    out.insert(out.end(), record.begin(), record.end());
    out.insert(out.end(), {0xFE, 0xFF, 0xDD, 0xE0, 0x00, 0x00, 0x00, 0x00});
    return out;
}

// A DICOMDIR of one record whose Directory Record Type is `type`.
Bytes dicomdirWithRecordType(const Bytes& type) {
    Bytes record;
    element(record, 0x0004, 0x1430, "CS", type);
    return dicomdirWithRecord(record);
}

struct BadFile {
    const char* name;
    std::function<Bytes(const Bytes& valid)> make;
};

Bytes noise(size_t count, std::uint32_t seed) {
    Bytes out(count);
    for (auto& b : out) {
        // A linear congruential generator that keeps the top byte of each state. A fixed seed
        // makes every run produce the same bytes.
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<unsigned char>(seed >> 24);
    }
    return out;
}

Bytes truncated(const Bytes& valid, size_t size) {
    return Bytes(valid.begin(),
                 valid.begin() + static_cast<std::ptrdiff_t>(std::min(size, valid.size())));
}

// Replaces 4 bytes at the first occurrence of `pattern` + `skip`.
Bytes patched(Bytes bytes, const Bytes& pattern, size_t skip, const Bytes& with) {
    auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    // Leaves the bytes unchanged when the pattern is missing or the patch would run past the end.
    // skip counts from the start of the pattern.
    if (at != bytes.end() && at + static_cast<std::ptrdiff_t>(skip + with.size()) <= bytes.end()) {
        std::copy(with.begin(), with.end(), at + static_cast<std::ptrdiff_t>(skip));
    }
    return bytes;
}

// These are tags in file byte order: Pixel Data (7FE0,0010), Patient's Name (0010,0010) and Item
// (FFFE,E000).
const Bytes kPixelTag = {0xE0, 0x7F, 0x10, 0x00};
const Bytes kNameTag = {0x10, 0x00, 0x10, 0x00};
const Bytes kItemTag = {0xFE, 0xFF, 0x00, 0xE0};

// Each case builds its bytes either from the valid image or from scratch. Cases made by truncation
// or patching depend on the layout of the file that writeImage produces.
const BadFile kBadFiles[] = {
    {"empty", [](const Bytes&) { return Bytes{}; }},
    {"preamble only", [](const Bytes& v) { return truncated(v, 132); }},
    {"cut inside the meta header", [](const Bytes& v) { return truncated(v, 150); }},
    {"cut inside an element header", [](const Bytes& v) { return truncated(v, v.size() / 3); }},
    {"cut inside the pixel data", [](const Bytes& v) { return truncated(v, v.size() - 7); }},
    {"last byte missing", [](const Bytes& v) { return truncated(v, v.size() - 1); }},
    {"garbage after the preamble",
     [](const Bytes&) {
         Bytes out(128, 0);
         out.insert(out.end(), {'D', 'I', 'C', 'M'});
         const Bytes rest = noise(3000, 7);
         out.insert(out.end(), rest.begin(), rest.end());
         return out;
     }},
    {"random bytes", [](const Bytes&) { return noise(5000, 99); }},
    {"text file", [](const Bytes&) { return text("This is not a DICOM file at all.\n"); }},
    {"pixel data longer than the file",
     [](const Bytes& v) {
         // Skips 4 bytes of tag, 2 of VR and 2 reserved, landing on the 32-bit length of the
         // long-form pixel element, which becomes 0x7FFFFFF0.
         return patched(v, kPixelTag, 8, {0xF0, 0xFF, 0xFF, 0x7F});
     }},
    {"name longer than the file",
     [](const Bytes& v) {
         // Skips tag and VR to reach the name's 16-bit length, which becomes 0xFFFF.
         return patched(v, kNameTag, 6, {0xFF, 0xFF});
     }},
    {"item longer than its sequence",
     [](const Bytes& v) {
         // Sets the first item's 32-bit length to 0x00010000, which is 65536 bytes.
         return patched(v, kItemTag, 4, {0x00, 0x00, 0x01, 0x00});
     }},
    {"wrong value lengths for their VRs",
     [](const Bytes&) {
         Bytes out = partTenHeader();
         element(out, 0x0010, 0x0010, "PN", text("Odd^Length"));
         // Covers a 12-digit IS beyond int, a one-byte US, an empty US, a three-byte UL, DS values
         // "nan" and "1e999", and three bytes of OW pixel data.
         element(out, 0x0028, 0x0008, "IS", text("999999999999"));
         element(out, 0x0028, 0x0010, "US", {0x07});
         element(out, 0x0028, 0x0011, "US", {});
         element(out, 0x0028, 0x0100, "UL", {0x10, 0x00, 0x00});
         element(out, 0x0028, 0x1052, "DS", text("nan"));
         element(out, 0x0028, 0x1053, "DS", text("1e999"));
         element(out, 0x7FE0, 0x0010, "OW", {1, 2, 3});
         return out;
     }},
    {"wrong VR names",
     [](const Bytes&) {
         Bytes out = partTenHeader();
         element(out, 0x0010, 0x0010, "US", text("Name"));
         element(out, 0x0028, 0x0010, "PN", text("12"));
         // "zz" is not a VR name.
         element(out, 0x0028, 0x0011, "zz", {4, 0});
         return out;
     }},
    {"encapsulated data without items",
     [](const Bytes&) {
         Bytes out = partTenHeader();
         element(out, 0x0028, 0x0008, "IS", text("3 "));
         // Undefined-length pixel data whose first item claims 0x0FFFFFFF bytes, while only two
         // follow and no delimiter ever does.
         element(out, 0x7FE0, 0x0010, "OB", {}, 0xFFFFFFFF);
         const Bytes junk = {0xFE, 0xFF, 0x00, 0xE0, 0xFF, 0xFF, 0xFF, 0x0F, 0xFF, 0xD8};
         out.insert(out.end(), junk.begin(), junk.end());
         return out;
     }},
    {"directory record with an overlong file ID",
     [](const Bytes&) {
         // DCMTK's listing of such a record throws.
         Bytes record;
         element(record, 0x0004, 0x1430, "CS", text("IMAGE "));
         // 80 characters, far beyond the 16 that a CS value may hold.
         element(record, 0x0004, 0x1500, "CS", Bytes(80, 'A'));
         return dicomdirWithRecord(record);
     }},
    {"directory record with an overlong type",
     [](const Bytes&) { return dicomdirWithRecordType(Bytes(40, 'P')); }},
    {"sequence without its delimiters",
     [](const Bytes&) {
         Bytes out = partTenHeader();
         // An undefined-length sequence and item that are never delimited; the file simply ends
         // after one UI element.
         element(out, 0x0008, 0x1140, "SQ", {}, 0xFFFFFFFF);
         out.insert(out.end(), {0xFE, 0xFF, 0x00, 0xE0, 0xFF, 0xFF, 0xFF, 0xFF});
         element(out, 0x0008, 0x1155, "UI", text(kSopUid));
         return out;
     }},
};

TEST(BadInput, OpensAsNullOrAsATreeThatIsSafeToRead) {
    korva::test::TempDir dir("morvel-bad");
    writeImage(dir / "valid.dcm", EXS_LittleEndianExplicit);
    const Bytes valid = readFile(dir / "valid.dcm");
    for (const BadFile& bad : kBadFiles) {
        SCOPED_TRACE(bad.name);
        const Bytes bytes = bad.make(valid);
        const auto path = dir / "bad.dcm";
        writeBytes(path, bytes);
        // Each file is opened at all three levels. A null tree is an acceptable result, but any
        // tree that opens must give exerciseTree a positive result, with the file's size passed as
        // a bound.
        for (const unsigned flags : {dcOpenHeader, dcOpenAttributes, dcOpenEverything}) {
            DCT_Node* root = dcOpenDataSetFile(path.c_str(), flags);
            if (root) {
                EXPECT_GT(exerciseTree(*root, bytes.size(), (dir / "dump.txt").string()), 0);
                dcCloseDataSet(root);
            }
        }
    }
}

// DCMTK's check of a record type over twice as long as a code string throws while the file
// is read.
TEST(BadInput, DirectoryRecordTypeTheToolkitThrowsOnOpensAsNull) {
    korva::test::TempDir dir("morvel-bad");
    const auto path = dir / "DICOMDIR";
    // "PATIENT " is padded to an even length; the check below expects it back as "PATIENT".
    writeBytes(path, dicomdirWithRecordType(text("PATIENT ")));
    Tree valid(dcOpenDataSetFile(path.c_str(), dcOpenEverything));
    ASSERT_TRUE(valid);
    EXPECT_EQ(textOf(valid->FindNode(dcDirectoryRecordSequence)
                         ->SeqGetHead()
                         ->FindNode(dcDirectoryRecordType)),
              "PATIENT");
    // The same file with a 40-character type must then fail to open.
    writeBytes(path, dicomdirWithRecordType(Bytes(40, 'P')));
    EXPECT_EQ(dcOpenDataSetFile(path.c_str(), dcOpenEverything), nullptr);
}

// Texts stored with an odd length (the standard wants them padded to even): each node's length
// and text are what DCMTK makes of them, and an even one keeps its stored length.
TEST(BadInput, TextsOfOddLengthAreCountedAsDcmtkCountsThem) {
    korva::test::TempDir dir("morvel-bad");
    Bytes out = partTenHeader();
    // Of these texts, "OT" has an even length and the other three have odd lengths (7, 3 and 5).
    element(out, 0x0008, 0x0060, "CS", text("OT"));
    element(out, 0x0010, 0x0010, "PN", text("Odd^Len"));
    element(out, 0x0010, 0x0020, "LO", text("ID7"));
    element(out, 0x0020, 0x000D, "UI", text("1.2.3"));
    const auto path = dir / "odd.dcm";
    writeBytes(path, out);
    // Loading the same file with DCMTK itself provides the expected length and text of every data
    // set element.
    DcmFileFormat reference;
    ASSERT_TRUE(reference.loadFile(path.c_str()).good());
    for (const unsigned flags : {dcOpenHeader, dcOpenAttributes, dcOpenEverything}) {
        Tree root(dcOpenDataSetFile(path.c_str(), flags));
        ASSERT_TRUE(root) << flags;
        int compared = 0;
        for (DCT_Node* node = root->GetFirstChild(); node; node = node->nextSibling) {
            if (node->GetGroup() == 0x0002) {
                continue;
            }
            DcmElement* expected = nullptr;
            ASSERT_TRUE(reference.getDataset()
                            ->findAndGetElement(DcmTagKey(node->GetGroup(), node->GetElement()),
                                                expected)
                            .good());
            EXPECT_EQ(node->valueLength, expected->getLength()) << node->GetElement();
            OFString value;
            expected->getOFStringArray(value);
            EXPECT_EQ(textOf(node), value.c_str());
            ++compared;
        }
        // All four data set elements were visited. The meta group is skipped because reference is
        // searched only in its data set.
        EXPECT_EQ(compared, 4);
        EXPECT_EQ(root->FindNode(0x0008, 0x0060)->valueLength, 2u);
        // PN stored as 7 bytes counts as 8, while CS keeps its stored even length of 2.
        EXPECT_EQ(root->FindNode(0x0010, 0x0010)->valueLength, 8u);
        EXPECT_STREQ(root->FindNode(0x0010, 0x0010)->GetVR(), "PN");
    }
}

// Sequences of undefined length nested `depth` deep, each holding one item.
Bytes nestedSequences(int depth, bool withHeader = true) {
    Bytes out = withHeader ? partTenHeader() : Bytes();
    for (int i = 0; i < depth; ++i) {
        element(out, 0x0008, 0x1140, "SQ", {}, 0xFFFFFFFF);
        // Opens an undefined-length sequence with one undefined-length item per level.
        out.insert(out.end(), {0xFE, 0xFF, 0x00, 0xE0, 0xFF, 0xFF, 0xFF, 0xFF});
    }
    for (int i = 0; i < depth; ++i) {
        // Each level is closed by an item delimiter followed by a sequence delimiter, 16 bytes in
        // all.
        out.insert(out.end(),
                   {0xFE, 0xFF, 0x0D, 0xE0, 0, 0, 0, 0, 0xFE, 0xFF, 0xDD, 0xE0, 0, 0, 0, 0});
    }
    return out;
}

// DCMTK's parser recurses once per level: a small file nesting tens of thousands of sequences
// would overflow the stack, so it is refused; ordinary depths open with their positions.
TEST(BadInput, DeepNestingIsRefusedBeforeParsing) {
    korva::test::TempDir dir("morvel-bad");
    const auto path = dir / "nested.dcm";
    // 50000 levels make 1.8 million bytes in all; opening is expected to refuse them.
    writeBytes(path, nestedSequences(50000));
    EXPECT_EQ(dcOpenDataSetFile(path.c_str(), dcOpenEverything), nullptr);

    writeBytes(path, nestedSequences(20));
    Tree root(dcOpenDataSetFile(path.c_str(), dcOpenEverything));
    ASSERT_TRUE(root);
    const DCT_Node* item = root->FindNode(0x0008, 0x1140)->SeqGetHead();
    // After the meta group come 12 bytes of sequence header and 8 of item header per level.
    auto expectedPosition = static_cast<unsigned>(partTenHeader().size()) + 20;
    // Checks the positions of 19 items.
    for (int level = 1; level < 20; ++level) {
        ASSERT_TRUE(item) << "level " << level;
        EXPECT_EQ(item->filePosition, expectedPosition) << "level " << level;
        item = item->FindNode(0x0008, 0x1140)->SeqGetHead();
        expectedPosition += 20;
    }
}

// The same behind a deflated data set: the nesting shows only once inflated.
TEST(BadInput, DeepNestingIsRefusedInDeflatedFilesToo) {
    korva::test::TempDir dir("morvel-bad");
    const auto path = dir / "deflated.dcm";
    const auto deflatedFile = [](int depth) {
        const Bytes plain = nestedSequences(depth, false);
        // compressBound plus a margin lets the single Z_FINISH call complete in one pass.
        Bytes packed(compressBound(static_cast<uLong>(plain.size())) + 64);
        z_stream z{};
        // Negative window bits produce raw deflate with no zlib header, as the deflated transfer
        // syntax used below requires. The meta header stays uncompressed.
        deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        z.next_in = const_cast<Bytef*>(plain.data());
        z.avail_in = static_cast<uInt>(plain.size());
        z.next_out = packed.data();
        z.avail_out = static_cast<uInt>(packed.size());
        deflate(&z, Z_FINISH);
        packed.resize(z.total_out);
        deflateEnd(&z);
        Bytes out = partTenHeader("1.2.840.10008.1.2.1.99");
        out.insert(out.end(), packed.begin(), packed.end());
        return out;
    };
    writeBytes(path, deflatedFile(50000));
    EXPECT_EQ(dcOpenDataSetFile(path.c_str(), dcOpenEverything), nullptr);
    writeBytes(path, deflatedFile(20));
    Tree root(dcOpenDataSetFile(path.c_str(), dcOpenEverything));
    EXPECT_TRUE(root);
}

// Getters must also be safe on the node kinds they do not apply to.
TEST(BadInput, GettersOnTheWrongKindOfNodeReturnZero) {
    // A stand-alone root made with the six-argument constructor; its DCMTK file is empty.
    DCT_Node root(dcDataSetNode, dcLittleEndian, 0, 0, 255, 0);
    unsigned char buffer[8] = {};
    EXPECT_EQ(root.GetValue(buffer), 0);
    EXPECT_EQ(root.GetPixelData(0, sizeof buffer, buffer), 0);
    EXPECT_EQ(root.GetUSValue(), 0);
    EXPECT_EQ(root.SeqGetHead(), nullptr);
    EXPECT_EQ(root.FindNode(dcPatientName), nullptr);
    EXPECT_EQ(root.SaveDataSetAs(nullptr, dcSaveExplicitLittle), 0);
    // A sequence accepts an empty value, so this insert succeeds.
    DCT_Node* sequence = root.InsertNode(0x0008, 0x1140, nullptr, 0);
    ASSERT_TRUE(sequence);
    EXPECT_EQ(sequence->GetValue(buffer), 0);
    // A sequence node is neither a data set nor an item, so InsertNode refuses it.
    EXPECT_EQ(sequence->InsertNode(dcPatientName, buffer, 2), nullptr);
    EXPECT_EQ(root.InsertNode(dcRows, buffer, 3), nullptr) << "US values come in 2 bytes";
    EXPECT_EQ(root.FindNode(dcRows), nullptr) << "a failed insert leaves nothing behind";
    EXPECT_EQ(root.InsertNode(static_cast<ElementIdType>(-5), buffer, 2), nullptr);
    // SeqGetHead of a data set node is nullptr, so this passes nullptr. The stack-allocated root
    // is then released by its destructor.
    dcCloseDataSet(root.SeqGetHead()); // not a root: ignored
}

} // namespace
