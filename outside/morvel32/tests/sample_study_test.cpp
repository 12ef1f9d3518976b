// The generated sample study read through Morvel32 and through DCMTK directly: every file gives
// the same attributes and pixel bytes with both open flags, every compressed fragment is found
// where DCMTK holds it, the DICOMDIR's record links and file IDs reach every file, and files
// opened on several threads at once read as they do one at a time.
#include "contracts/morvel32.h"
#include "fixtures.h"

#include "korva_test_support.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace {

using namespace morvel::test;
using Bytes = std::vector<unsigned char>;

// Collects DCMTK's encapsulated fragments as raw bytes, in sequence order. The list comes back
// empty when there is no Pixel Data, or when it has no encapsulated form in the transfer syntax
// the file was read in. In that case any non-empty list compared against it differs.
std::vector<Bytes> dcmtkFragments(DcmDataset& d) {
    DcmElement* element = nullptr;
    DcmPixelSequence* sequence = nullptr;
    std::vector<Bytes> fragments;
    // The cast is reached only after the lookup has succeeded, because || stops at the first bad
    // result.
    if (d.findAndGetElement(DCM_PixelData, element).bad() ||
        static_cast<DcmPixelData*>(element)
            ->getEncapsulatedRepresentation(d.getOriginalXfer(), nullptr, sequence)
            .bad()) {
        return fragments;
    }
    for (unsigned long i = 1; i < sequence->card(); ++i) { // item 0 is the offset table
        DcmPixelItem* item = nullptr;
        Uint8* data = nullptr;
        sequence->getItem(item, i);
        item->getUint8Array(data);
        // Each fragment is copied out by its item length, so two lists compare by content and by
        // order.
        fragments.emplace_back(data, data + item->getLength());
    }
    return fragments;
}

// The environment names the study when it is set; the build tree's copy otherwise.
std::filesystem::path sampleStudy() {
    const std::filesystem::path dir = korva::test::sampleStudyDir();
    return dir.empty() ? std::filesystem::path(KORVA_SAMPLE_DIR) : dir;
}

// DCMTK's getters give 0 for an absent attribute.
int frameCount(DcmDataset& d) {
    Sint32 frames = 0;
    d.findAndGetSint32(DCM_NumberOfFrames, frames);
    // The clamp also makes a single-frame image, which carries no Number of Frames, count as one
    // frame.
    return std::max(1, static_cast<int>(frames));
}

void expectSameAttributes(const DCT_Node& root, DcmDataset& d) {
    // DCMTK's full string is the expected value, with all values of a multi-valued attribute such
    // as Image Type or Window Center joined in one string. An attribute DCMTK lacks is expected as
    // an empty string.
    for (const DcmTagKey& tag :
         {DCM_PatientName, DCM_PatientID, DCM_StudyInstanceUID, DCM_SeriesInstanceUID,
          DCM_SOPInstanceUID, DCM_Modality, DCM_ImageType, DCM_NumberOfFrames, DCM_WindowCenter}) {
        OFString expected;
        d.findAndGetOFStringArray(tag, expected);
        EXPECT_EQ(textOf(root.FindNode(tag.getGroup(), tag.getElement())), expected.c_str())
            << tag.toString();
    }
    for (const DcmTagKey& tag : {DCM_Rows, DCM_Columns, DCM_BitsAllocated}) {
        Uint16 expected = 0;
        d.findAndGetUint16(tag, expected);
        // A node the tree lacks counts as 0, the same value DCMTK's getter leaves for an absent
        // attribute.
        const DCT_Node* node = root.FindNode(tag.getGroup(), tag.getElement());
        EXPECT_EQ(node ? node->GetUSValue() : 0, expected) << tag.toString();
    }
}

void expectSameNativeFrames(const DCT_Node& pixels, DcmDataset& d) {
    Uint16 rows = 0, columns = 0, bitsAllocated = 0, samples = 1;
    const int frames = frameCount(d);
    d.findAndGetUint16(DCM_Rows, rows);
    d.findAndGetUint16(DCM_Columns, columns);
    d.findAndGetUint16(DCM_BitsAllocated, bitsAllocated);
    d.findAndGetUint16(DCM_SamplesPerPixel, samples);
    const Uint8* all = nullptr;
    ASSERT_TRUE(d.findAndGetUint8Array(DCM_PixelData, all).good());
    // Bytes per frame, e.g. 512 rows × 512 columns × 1 sample × 16 bits / 8 = 524288. Frame f then
    // starts at f × frameSize in DCMTK's contiguous buffer.
    const unsigned frameSize = unsigned{rows} * columns * samples * bitsAllocated / 8;
    // Only the first and last frames are compared; for a single frame both are frame 0.
    for (const int f : {0, frames - 1}) {
        Bytes frame(frameSize);
        ASSERT_EQ(pixels.GetPixelData(f, frameSize, frame.data()), static_cast<int>(frameSize));
        EXPECT_EQ(frame,
                  Bytes(all + std::size_t{frameSize} * f, all + std::size_t{frameSize} * (f + 1)))
            << "frame " << f;
    }
}

void expectFragmentsInPlace(const DCT_Node& pixels, DcmDataset& d, const Bytes& file) {
    const int frames = frameCount(d);
    ASSERT_EQ(pixels.GetEncodedFrameCount(), frames);
    std::vector<Bytes> ours;
    for (int f = 0; f < frames; ++f) {
        std::vector<DCT_Fragment> fragments(
            static_cast<size_t>(std::max(0, pixels.GetEncodedFrameFragments(f, nullptr, 0))));
        pixels.GetEncodedFrameFragments(f, fragments.data(), static_cast<int>(fragments.size()));
        ASSERT_FALSE(fragments.empty()) << "frame " << f;
        for (const DCT_Fragment& fragment : fragments) {
            // Fragment offsets are file offsets, so the bytes are cut from the whole file as read
            // from disk. A range running past its end fails here, before the copy indexes it.
            ASSERT_LE(std::size_t{fragment.offset} + fragment.length, file.size());
            ours.emplace_back(file.begin() + fragment.offset,
                              file.begin() + fragment.offset + fragment.length);
        }
    }
    // Every frame's fragments, joined in frame order, must match DCMTK's items one to one.
    EXPECT_EQ(ours, dcmtkFragments(d));
}

TEST(SampleStudy, EveryFileReadsAsDcmtkReadsIt) {
    const auto files = korva::test::dicomFilesBelow(sampleStudy());
    ASSERT_FALSE(files.empty()) << "no sample study at " << sampleStudy();
    for (const auto& path : files) {
        SCOPED_TRACE(path.string());
        DcmFileFormat reference;
        ASSERT_TRUE(reference.loadFile(path.c_str()).good());
        ASSERT_TRUE(reference.loadAllDataIntoMemory().good());
        DcmDataset& d = *reference.getDataset();
        // Both open modes must give the same attributes and pixels. The header-only open below
        // must give the attributes but no Pixel Data node.
        for (const unsigned flags : {dcOpenAttributes, dcOpenEverything}) {
            Tree root(dcOpenDataSetFile(path.c_str(), flags));
            ASSERT_TRUE(root);
            expectSameAttributes(*root, d);
            const DCT_Node* pixels = root->FindNode(dcPixelData);
            ASSERT_TRUE(pixels);
            // Encapsulated data is checked by where its fragments lie in the file; native data by
            // the frame bytes the node returns.
            if (pixels->IsEncodedPixelData()) {
                expectFragmentsInPlace(*pixels, d, readFile(path));
            } else {
                expectSameNativeFrames(*pixels, d);
            }
        }
        Tree header(dcOpenDataSetFile(path.c_str(), dcOpenHeader));
        ASSERT_TRUE(header);
        expectSameAttributes(*header, d);
        EXPECT_FALSE(header->FindNode(dcPixelData));
    }
}

TEST(SampleStudy, DicomDirLinksAndFileIdsReachEveryFile) {
    const auto dir = sampleStudy();
    Tree root(dcOpenDataSetFile((dir / "DICOMDIR").c_str(), dcOpenEverything));
    ASSERT_TRUE(root);
    // Keyed by file position so that a link offset can be turned back into its record node.
    std::map<unsigned, const DCT_Node*> byPosition;
    for (const DCT_Node* item = root->FindNode(dcDirectoryRecordSequence)->SeqGetHead(); item;
         item = item->nextSibling) {
        byPosition[item->filePosition] = item;
    }
    const auto recordAt = [&](unsigned offset) -> const DCT_Node* {
        // A link holds an offset 8 bytes before the position the tree stores for that record. A
        // link to 400 finds the record whose filePosition is 408.
        const auto found = byPosition.find(offset + 8);
        return found == byPosition.end() ? nullptr : found->second;
    };
    std::set<std::filesystem::path> reached;
    std::set<const DCT_Node*> visited;
    // The walk starts at the record named by (0004,1200). pending is used as a stack, so records
    // are visited depth first.
    std::vector<const DCT_Node*> pending = {recordAt(root->FindNode(0x0004, 0x1200)->GetULValue())};
    while (!pending.empty()) {
        const DCT_Node* record = pending.back();
        pending.pop_back();
        ASSERT_TRUE(record) << "a link that names no record";
        // A record reached twice fails the test, and this also keeps the loop from running
        // forever.
        ASSERT_TRUE(visited.insert(record).second) << "links run in a circle";
        if (textOf(record->FindNode(dcDirectoryRecordType)) == "IMAGE") {
            std::string fileId = textOf(record->FindNode(dcReferencedFileID));
            // The file IDs here use backslashes between components; they are turned into slashes
            // before being joined to the study path.
            std::replace(fileId.begin(), fileId.end(), '\\', '/');
            Tree image(dcOpenDataSetFile((dir / fileId).c_str(), dcOpenAttributes));
            ASSERT_TRUE(image) << fileId;
            // The record's referenced SOP Instance UID must name the instance actually stored in
            // that file.
            EXPECT_EQ(textOf(image->FindNode(dcSOPInstanceUID)),
                      textOf(record->FindNode(dcReferencedSOPInstanceUIDInFile)));
            reached.insert(dir / fileId);
        }
        for (const unsigned short link : {0x1400, 0x1420}) { // next, lower level
            if (const DCT_Node* offset = record->FindNode(0x0004, link);
                offset && offset->GetULValue() != 0) {
                pending.push_back(recordAt(offset->GetULValue()));
            }
        }
    }
    const auto files = korva::test::dicomFilesBelow(dir);
    // The set of files reached through the links must equal the set of DICOM files found below the
    // study directory.
    EXPECT_EQ(reached, std::set<std::filesystem::path>(files.begin(), files.end()));
}

// Every node of a tree: tag, kind, VR, length, position and the first bytes of its value.
void describeNodes(const DCT_Node* node, std::ostream& out) {
    // Siblings are walked in order and each one's children right after it, so the text follows the
    // tree depth first.
    for (; node; node = node->nextSibling) {
        out << node->GetGroup() << ',' << node->GetElement() << ' ' << node->GetNodeType() << ' '
            << node->GetVR() << ' ' << node->valueLength << '@' << node->filePosition;
        // Only element nodes of at most 256 bytes print a value. The 258 zeroed bytes hold such a
        // value, and a negative length from GetValue prints nothing.
        if (node->GetNodeType() == dcElementNode && node->valueLength <= 256) {
            char value[258] = {};
            const int length = node->GetValue(value, sizeof value);
            out << ' ' << std::string(value, static_cast<std::size_t>(std::max(0, length)));
        }
        out << '\n';
        describeNodes(node->GetFirstChild(), out);
    }
}

std::string describeFile(const std::filesystem::path& path, unsigned flags) {
    Tree root(dcOpenDataSetFile(path.c_str(), flags));
    std::ostringstream out;
    // A file that fails to open describes as an empty string, which the test below refuses as an
    // expected value.
    if (root) {
        describeNodes(root->GetFirstChild(), out);
    }
    return out.str();
}

TEST(SampleStudy, FilesOpenedOnSeveralThreadsAtOnceReadAsOneAtATime) {
    const auto files = korva::test::dicomFilesBelow(sampleStudy());
    ASSERT_FALSE(files.empty()) << "no sample study at " << sampleStudy();
    // expected holds two entries per file, in order: entry 2k is file k with the first flags and
    // 2k+1 with the second. The i / 2 and i % 2 below undo this.
    const unsigned flags[] = {dcOpenHeader | dcOpenPartTen, dcOpenAttributes};
    std::vector<std::string> expected;
    for (const auto& path : files) {
        for (const unsigned f : flags) {
            expected.push_back(describeFile(path, f));
            ASSERT_FALSE(expected.back().empty()) << path;
        }
    }
    std::atomic<int> differing{0};
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            // Each thread starts elsewhere in the list, so that different files overlap.
            for (std::size_t n = 0; n < expected.size() * 3; ++n) {
                // With 20 entries, the threads start at 0, 5, 10 and 15. Each makes three passes
                // of 20 reads, wrapping round through the modulo.
                const std::size_t i = (n + t * expected.size() / 4) % expected.size();
                if (describeFile(files[i / 2], flags[i % 2]) != expected[i]) {
                    // All four threads add to one atomic counter; a mismatch is counted rather
                    // than asserted inside a thread.
                    differing += 1;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Read only after every thread has joined, so all counts are in.
    EXPECT_EQ(differing.load(), 0);
}

} // namespace
