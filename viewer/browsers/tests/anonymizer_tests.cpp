// The anonymised copy: new name and ID, the darkened rectangle clipped to the image on every
// frame of qualifying images, other pixels kept, the source untouched, and a private file of its
// own that disappears with its owner.
#include "viewer/browsers/anonymizer.h"

#include "korva_test_support.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace fs = std::filesystem;
using tavion::AnonymizedCopy;
using tavion::anonymizeFile;
using tavion::DarkenRect;

namespace {

using Bytes = std::vector<unsigned char>;

// Reads the whole file as raw bytes, so the source can be compared byte for byte before and after
// anonymizing.
Bytes readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Describes the image that writeImage builds. The defaults give a 3-row, 4-column, 8-bit,
// single-frame MONOCHROME2 image with a patient ID, in explicit little endian. The cases change
// single fields through designated initializers.
struct ImageLayout {
    const char* photometric = "MONOCHROME2";
    unsigned short bitsAllocated = 8;
    unsigned short rows = 3;
    unsigned short columns = 4;
    int frames = 1;
    unsigned short samples = 1;
    // Bytes of pixel data actually stored; 0 = exactly rows x columns x samples x frames.
    std::size_t storedBytes = 0;
    bool withPatientId = true;
    E_TransferSyntax syntax = EXS_LittleEndianExplicit;
};

// Pixel byte i: never 0, so every darkened byte shows.
unsigned char patternByte(std::size_t i)
{
    // 1 + i % 251 cycles through 1..251: byte 0 is 1, byte 11 is 12, and byte 251 wraps to 1
    // again.
    return static_cast<unsigned char>(1 + i % 251);
}

// The pattern is as long as storedBytes when that is set, and otherwise the full image. The
// default layout gives 3 x 4 x 1 x 1 x 1 = 12 bytes, valued 1 to 12.
Bytes patternPixels(const ImageLayout& layout) {
    std::size_t size = layout.storedBytes;
    // bitsAllocated / 8 is the bytes per sample: 1 for 8-bit and 2 for 16-bit.
    if (size == 0)
        size = std::size_t(layout.rows) * layout.columns * layout.samples * layout.frames *
               (layout.bitsAllocated / 8);
    Bytes pixels(size);
    for (std::size_t i = 0; i < size; ++i)
        pixels[i] = patternByte(i);
    return pixels;
}

// A small uncompressed secondary capture.
void writeImage(const fs::path& path, const ImageLayout& layout) {
    DcmFileFormat file;
    DcmDataset& data = *file.getDataset();
    char uid[100];
    data.putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    data.putAndInsertString(DCM_SOPInstanceUID,
                            dcmGenerateUniqueIdentifier(uid, "1.2.999.5.71.3.9.15"));
    data.putAndInsertString(DCM_StudyInstanceUID,
                            dcmGenerateUniqueIdentifier(uid, "1.2.999.5.71.3.9.15"));
    data.putAndInsertString(DCM_SeriesInstanceUID,
                            dcmGenerateUniqueIdentifier(uid, "1.2.999.5.71.3.9.15"));
    data.putAndInsertString(DCM_Modality, "OT");
    data.putAndInsertString(DCM_PatientName, "Real^Patient");
    // Leaving the ID out lets a test check that the copy gains one.
    if (layout.withPatientId)
        data.putAndInsertString(DCM_PatientID, "REAL-0001");
    data.putAndInsertString(DCM_PhotometricInterpretation, layout.photometric);
    data.putAndInsertUint16(DCM_SamplesPerPixel, layout.samples);
    // Planar configuration 0 (interleaved samples) is written only for the multi-sample RGB case.
    if (layout.samples > 1)
        data.putAndInsertUint16(DCM_PlanarConfiguration, 0);
    data.putAndInsertUint16(DCM_Rows, layout.rows);
    data.putAndInsertUint16(DCM_Columns, layout.columns);
    data.putAndInsertUint16(DCM_BitsAllocated, layout.bitsAllocated);
    data.putAndInsertUint16(DCM_BitsStored, layout.bitsAllocated);
    // Every bit allocated is stored, so the high bit sits one below: 7 for 8-bit and 15 for
    // 16-bit.
    data.putAndInsertUint16(DCM_HighBit, layout.bitsAllocated - 1);
    data.putAndInsertUint16(DCM_PixelRepresentation, 0);
    // A single-frame image carries no NumberOfFrames attribute at all.
    if (layout.frames > 1)
        data.putAndInsertString(DCM_NumberOfFrames, std::to_string(layout.frames).c_str());
    // A palette image gets the three lookup-table descriptors and data. Descriptor {256, 0, 8}
    // means 256 entries, first mapped value 0 and 8 bits per entry. The tables are all zero
    // because only the photometric interpretation matters to the test.
    if (std::string(layout.photometric) == "PALETTE COLOR") {
        const Uint16 descriptor[] = {256, 0, 8};
        const Uint16 table[256] = {};
        for (const auto& [descriptorTag, dataTag] :
             {std::pair{DCM_RedPaletteColorLookupTableDescriptor,
                        DCM_RedPaletteColorLookupTableData},
              std::pair{DCM_GreenPaletteColorLookupTableDescriptor,
                        DCM_GreenPaletteColorLookupTableData},
              std::pair{DCM_BluePaletteColorLookupTableDescriptor,
                        DCM_BluePaletteColorLookupTableData}}) {
            data.putAndInsertUint16Array(descriptorTag, descriptor, 3);
            data.putAndInsertUint16Array(dataTag, table, 256);
        }
    }
    const Bytes pixels = patternPixels(layout);
    // 16-bit images store the same byte pattern as pixels.size() / 2 words.
    if (layout.bitsAllocated == 16)
        data.putAndInsertUint16Array(DCM_PixelData,
                                     reinterpret_cast<const Uint16*>(pixels.data()),
                                     static_cast<unsigned long>(pixels.size() / 2));
    else
        data.putAndInsertUint8Array(DCM_PixelData, pixels.data(),
                                    static_cast<unsigned long>(pixels.size()));
    // Saved as a file in the transfer syntax of the layout.
    ASSERT_TRUE(file.saveFile(path.c_str(), layout.syntax).good()) << path;
}

// What readCopy pulls from a copy. hasPatientId tells an absent ID apart from an empty one.
struct CopyContent {
    std::string patientName;
    std::string patientId;
    bool hasPatientId = false;
    Bytes pixels;
};

// A copy that fails to load is recorded as a test failure, and whatever the empty data set yields
// is returned.
CopyContent readCopy(const std::string& path)
{
    DcmFileFormat file;
    CopyContent content;
    EXPECT_TRUE(file.loadFile(path.c_str()).good()) << path;
    DcmDataset& data = *file.getDataset();
    OFString text;
    data.findAndGetOFString(DCM_PatientName, text);
    content.patientName = text.c_str();
    // hasPatientId reflects whether the lookup succeeded, not whether the text is empty.
    content.hasPatientId = data.findAndGetOFString(DCM_PatientID, text).good();
    content.patientId = text.c_str();
    const Uint8* pixels = nullptr;
    unsigned long count = 0;
    // Pixels are copied only when the element is found and non-null; otherwise the vector stays
    // empty.
    if (data.findAndGetUint8Array(DCM_PixelData, pixels, &count).good() && pixels)
        content.pixels.assign(pixels, pixels + count);
    return content;
}

// The expected pixels: the pattern with the clipped rectangle set to 0 on every frame.
Bytes darkened(const ImageLayout& layout, DarkenRect rect) {
    Bytes pixels = patternPixels(layout);
    const int sample = layout.bitsAllocated / 8;
    // frameBytes is one frame's stride. For a 16-bit 4 x 5 image it is 4 * 5 * 2 = 40.
    const std::size_t frameBytes = std::size_t(layout.rows) * layout.columns * sample;
    for (int frame = 0; frame < layout.frames; ++frame)
        for (int y = std::max(rect.top, 0); y < std::min<int>(rect.bottom, layout.rows); ++y)
            for (int x = std::max(rect.left, 0); x < std::min<int>(rect.right, layout.columns); ++x)
                for (int b = 0; b < sample; ++b)
                    pixels[frame * frameBytes + (std::size_t(y) * layout.columns + x) * sample +
                           b] = 0;
    return pixels;
}

// Points TMPDIR at dir_/tmp for each test, so the copies can be counted there and checked for
// removal.
class AnonymizerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copies land in a directory of the test's own, so that leftovers can be seen.
        const char* old = std::getenv("TMPDIR");
        if (old)
            savedTmpdir_ = old;
        // The variable is set before the directory exists. Nothing reads it in between.
        setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
        fs::create_directory(dir_ / "tmp");
    }
    void TearDown() override
    {
        // Puts the previous TMPDIR back, or removes it when there was none. The next test then
        // starts from the caller's environment.
        if (savedTmpdir_)
            setenv("TMPDIR", savedTmpdir_->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    // Counts every entry in dir_/tmp. The tests expect copies to appear there and to vanish with
    // their owners.
    std::size_t filesInTmp() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_ / "tmp"),
                                                      fs::directory_iterator()));
    }

    korva::test::TempDir dir_{"korva-anonymizer"};
    // Empty when TMPDIR was unset before SetUp.
    std::optional<std::string> savedTmpdir_;
};

// The default 4 x 3 image with rectangle left 1, top 0, right 3, bottom 2.
TEST_F(AnonymizerTest, TheSpecifiedSmallImageLosesExactlyTheBytesOfItsRectangle)
{
    const fs::path source = dir_ / "small.dcm";
    writeImage(source, {});
    const AnonymizedCopy copy =
        anonymizeFile(QString::fromStdString(source.string()), "ANON-1", "Anon^Ymous",
                      DarkenRect{1, 0, 3, 2});
    ASSERT_TRUE(copy);
    // 4 columns by 3 rows, left 1, top 0, right 3, bottom 2: bytes 1, 2, 5 and 6.
    const Bytes expected = {1, 0, 0, 4, 5, 0, 0, 8, 9, 10, 11, 12};
    EXPECT_EQ(readCopy(copy.path()).pixels, expected);
}

// One row of the parameterised test. name becomes the test name and is what PrintTo shows.
struct DarkenCase {
    const char* name;
    ImageLayout layout;
    DarkenRect rect;
    bool darkens; // false: the pixels stay exactly as they were
};

// Makes googletest print a failing parameter by its name instead of its raw bytes.
void PrintTo(const DarkenCase& c, std::ostream* out)
{
    *out << c.name;
}

class AnonymizerDarken : public AnonymizerTest,
                         public ::testing::WithParamInterface<DarkenCase> {};

// The test expects three things. The copy's pixels are either the clipped darkening of every frame
// or the untouched pattern. The copy carries the new name and ID. The source file's bytes are
// identical to those taken before the call.
TEST_P(AnonymizerDarken, DarkensTheClippedRectangleOfEveryFrameOrNothing)
{
    const DarkenCase& c = GetParam();
    const fs::path source = dir_ / "image.dcm";
    writeImage(source, c.layout);
    // Captured before anonymizing, so that the check at the end can show the source was not
    // rewritten.
    const Bytes before = readFile(source);

    const AnonymizedCopy copy =
        anonymizeFile(QString::fromStdString(source.string()), "ANON-2", "Anon^Two", c.rect);
    ASSERT_TRUE(copy);
    const CopyContent content = readCopy(copy.path());
    EXPECT_EQ(content.pixels, c.darkens ? darkened(c.layout, c.rect) : patternPixels(c.layout));
    EXPECT_EQ(content.patientName, "Anon^Two");
    EXPECT_EQ(content.patientId, "ANON-2");
    EXPECT_EQ(readFile(source), before) << "the source file changed";
}

// Examples of the cases. SixteenBitTwoFramesClipped {3, -1, 9, 2} clips to columns 3..4 and rows
// 0..1 of each 4 x 5 frame. ShortPixelData stores 24 bytes where 3 frames of 12 need 36.
// MONOCHROME1, RGB and palette images are expected to keep their pixels.
const DarkenCase darkenCases[] = {
    {"EightBitInside", {}, {1, 1, 3, 3}, true},
    {"EightBitNegativeAndOversizedClipped", {}, {-5, -2, 2, 99}, true},
    {"EightBitWholeImageFromBeyondEveryEdge", {}, {-1, -1, 1000, 1000}, true},
    {"EightBitThreeFramesEachDarkened", {.rows = 5, .columns = 6, .frames = 3}, {2, 1, 5, 4},
     true},
    {"SixteenBitWordByWord", {.bitsAllocated = 16, .rows = 4, .columns = 5}, {1, 1, 4, 3}, true},
    {"SixteenBitTwoFramesClipped",
     {.bitsAllocated = 16, .rows = 4, .columns = 5, .frames = 2},
     {3, -1, 9, 2},
     true},
    {"SixteenBitBigEndianKeepsItsByteOrder",
     {.bitsAllocated = 16, .rows = 4, .columns = 5, .frames = 2, .syntax = EXS_BigEndianExplicit},
     {1, 1, 3, 3},
     true},
    {"EightBitImplicitLittleEndian", {.syntax = EXS_LittleEndianImplicit}, {0, 1, 2, 3}, true},
    {"RightNotBeyondLeftChangesNothing", {}, {3, 0, 3, 3}, false},
    {"BottomAboveTopChangesNothing", {}, {0, 2, 4, 1}, false},
    {"RectangleBesideTheImageChangesNothing", {}, {4, 0, 10, 3}, false},
    {"Monochrome1KeepsItsPixels", {.photometric = "MONOCHROME1"}, {0, 0, 4, 3}, false},
    {"RgbKeepsItsPixels", {.photometric = "RGB", .samples = 3}, {0, 0, 4, 3}, false},
    {"PaletteKeepsItsPixels", {.photometric = "PALETTE COLOR"}, {0, 0, 4, 3}, false},
    // Pixel data for 2 of 3 frames: nothing is read past it, nothing changes.
    {"ShortPixelDataKeepsItsPixels", {.frames = 3, .storedBytes = 24}, {0, 0, 4, 3}, false},
};

// The lambda gives each instantiated test the case's name as its suffix.
INSTANTIATE_TEST_SUITE_P(Images, AnonymizerDarken, ::testing::ValuesIn(darkenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Long values are expected cut to 63 characters: 70 N's become 63, and 64 sevens become 63. A
// missing ID is inserted. Empty values stay empty, yet the ID element is still present.
TEST_F(AnonymizerTest, NameAndIdAreReplacedOrInsertedAndCutTo63Characters)
{
    struct Case {
        bool sourceHasId;
        QString newName;
        QString newId;
        std::string expectedName;
        std::string expectedId;
    };
    const QString longName = QString(70, QLatin1Char('N'));
    const QString longId = QString(64, QLatin1Char('7'));
    const Case cases[] = {
        {true, "Anon^Ymous", "ID-9", "Anon^Ymous", "ID-9"},
        {false, "Anon^Ymous", "ID-INSERTED", "Anon^Ymous", "ID-INSERTED"},
        {true, longName, longId, std::string(63, 'N'), std::string(63, '7')},
        {true, "", "", "", ""},
    };
    // Every case rewrites the same source path. The previous copy is destroyed at the end of its
    // iteration.
    for (const Case& c : cases) {
        const fs::path source = dir_ / "names.dcm";
        writeImage(source, {.withPatientId = c.sourceHasId});
        const AnonymizedCopy copy =
            anonymizeFile(QString::fromStdString(source.string()), c.newId, c.newName, {});
        ASSERT_TRUE(copy);
        const CopyContent content = readCopy(copy.path());
        EXPECT_EQ(content.patientName, c.expectedName);
        EXPECT_TRUE(content.hasPatientId);
        EXPECT_EQ(content.patientId, c.expectedId);
        EXPECT_EQ(content.pixels, patternPixels({})) << "no rectangle, no change";
    }
}

// Two copies of one source must get distinct paths. Both sit in dir_/tmp, and the first has mode
// 0600. Both are gone once their owners leave the scope.
TEST_F(AnonymizerTest, EachCopyIsANewPrivateFileRemovedWithItsOwner)
{
    const fs::path source = dir_ / "private.dcm";
    writeImage(source, {});
    const QString sourceName = QString::fromStdString(source.string());
    std::string firstPath;
    {
        AnonymizedCopy first = anonymizeFile(sourceName, "A", "A", {});
        const AnonymizedCopy second = anonymizeFile(sourceName, "B", "B", {});
        ASSERT_TRUE(first);
        ASSERT_TRUE(second);
        EXPECT_NE(first.path(), second.path());
        EXPECT_EQ(fs::path(first.path()).parent_path(), dir_ / "tmp");
        struct stat info {};
        ASSERT_EQ(::stat(first.path().c_str(), &info), 0);
        // Masking with 0777 keeps only the permission bits. 0600 is read and write for the owner
        // alone.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(filesInTmp(), 2u);

        // A moved copy is owned once: the file goes when its new owner goes.
        firstPath = first.path();
        AnonymizedCopy moved = std::move(first);
        // The moved-from copy tests false, so only the new owner is expected to remove the file.
        EXPECT_FALSE(first);
        EXPECT_EQ(moved.path(), firstPath);
    }
    // Both copies were destroyed at the closing brace. Neither the first file nor any other entry
    // remains.
    EXPECT_FALSE(fs::exists(firstPath));
    EXPECT_EQ(filesInTmp(), 0u);
}

// Three sources are expected to give no copy and leave dir_/tmp empty: a missing file, a plain
// text file and a file without read permission.
TEST_F(AnonymizerTest, FailureGivesNoCopyAndLeavesNothingBehind)
{
    const fs::path good = dir_ / "good.dcm";
    writeImage(good, {});
    std::ofstream(dir_ / "not-dicom.txt") << "plain text, no data set";
    const fs::path unreadable = dir_ / "unreadable.dcm";
    fs::copy_file(good, unreadable);
    fs::permissions(unreadable, fs::perms::none);
    const bool runsAsRoot = ::geteuid() == 0;

    EXPECT_FALSE(anonymizeFile(QString::fromStdString((dir_ / "missing.dcm").string()), "X",
                               "X", {}));
    EXPECT_FALSE(anonymizeFile(QString::fromStdString((dir_ / "not-dicom.txt").string()), "X",
                               "X", {}));
    // Root ignores file permissions, so the unreadable case would be readable and is skipped.
    if (!runsAsRoot)
        EXPECT_FALSE(anonymizeFile(QString::fromStdString(unreadable.string()), "X", "X", {}));
    EXPECT_EQ(filesInTmp(), 0u);

    // A temporary directory that cannot take the copy: no copy, not the source in its place.
    setenv("TMPDIR", (dir_ / "no-such-directory").c_str(), 1);
    // TMPDIR now names a directory that does not exist, and the call is expected to fail. TearDown
    // restores the variable afterwards.
    EXPECT_FALSE(anonymizeFile(QString::fromStdString(good.string()), "X", "X", {}));
}

} // namespace
