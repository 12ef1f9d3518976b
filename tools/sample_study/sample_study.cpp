/*
 * Writes the whole sample set below a root directory in three phases. First every native object is
 * built and written, and the data sets that will be copied are kept alive. Then the compressed
 * copies are written into their own folders. Last comes the DICOMDIR, built from the file list.
 * Layout turns each write into a media file ID, creates the folder and records the file with its
 * transfer syntax. writeCopy picks a series number offset and a description suffix from the
 * transfer syntax and hands the source to compressedCopy.
 */
#include "sample_study.h"

#include "compressed_copy.h"
#include "sample_file_writer.h"
#include "sample_catalogue.h"
#include "sample_images.h"

#include <dcmtk/dcmdata/dcdeftag.h>

#include <cstdio>
#include <map>
#include <memory>

namespace korva::samplestudy {
namespace {

// The series numbers of the compressed copies: the source's plus this offset.
constexpr int kRleSeriesOffset = 100;
// For example, MR series 1 gets RLE copy series 101, and test pattern series 1 gets JPEG Baseline
// copy series 201.
constexpr int kJpegBaselineSeriesOffset = 200;
constexpr int kJpegLosslessSeriesOffset = 300;

// Names files "<folder>/<prefix><number>", numbered per folder and prefix, eight characters
// at most, as media file IDs must be.
class Layout {
public:
    // Its counters and file list grow with each write, so one Layout must serve the whole run for
    // the numbering and the DICOMDIR list to stay complete.
    explicit Layout(std::filesystem::path root) : root_(std::move(root)) {}

    void write(const DcmDataset& dataset, const std::string& folder, const std::string& prefix,
               E_TransferSyntax transferSyntax = EXS_LittleEndianExplicit) {
        // Each folder and prefix pair counts on its own from 1, so "RLE/CT" and "RLE/MR" both
        // start at 000001.
        const int number = ++counters_[folder + "/" + prefix];
        char name[16];
        // The number is zero-padded to fill eight characters: prefix "CT" leaves six digits,
        // giving "CT000001".
        std::snprintf(name, sizeof name, "%s%0*d", prefix.c_str(),
                      static_cast<int>(8 - prefix.size()), number);
        const std::string fileId = folder + "/" + name;
        // This is called on every write and does nothing once the folder exists.
        std::filesystem::create_directories(root_ / folder);
        writeSampleFile(dataset, root_ / fileId, transferSyntax);
        // The files are kept in write order, and writeSampleStudy returns that same list and gives
        // it to the DICOMDIR.
        files_.push_back({fileId, transferSyntax});
    }

    const std::vector<MediaFile>& files() const { return files_; }

private:
    std::filesystem::path root_;
    std::map<std::string, int> counters_;
    std::vector<MediaFile> files_;
};

// Any transfer syntax other than the two JPEG ones gets the RLE offset and suffix.
void writeCopy(Layout& layout, const DcmDataset& source, const Study& study,
               E_TransferSyntax transferSyntax, const std::string& folder,
               const std::string& prefix) {
    int offset = kRleSeriesOffset;
    std::string suffix = " (RLE Lossless)";
    if (transferSyntax == EXS_JPEGProcess1) {
        offset = kJpegBaselineSeriesOffset;
        suffix = " (JPEG Baseline)";
    } else if (transferSyntax == EXS_JPEGProcess14SV1) {
        offset = kJpegLosslessSeriesOffset;
        suffix = " (JPEG Lossless)";
    }
    // The new series number is read back from the source's Series Number, which throws when it is
    // absent, and then offset.
    const auto copy =
        compressedCopy(source, study.number, integerValue(source, DCM_SeriesNumber) + offset,
                       transferSyntax, suffix);
    layout.write(*copy, folder, prefix, transferSyntax);
}

} // namespace

std::vector<MediaFile> writeSampleStudy(const std::filesystem::path& root) {
    // The encoders stay registered for the whole function, so they are in place before any copy is
    // made.
    const EncoderRegistration encoders;
    Layout layout(root);

    // Slices near the middle of the head carry the most structure; they get the compressed copies.
    constexpr int kFirstCopiedCtSlice = 10;
    // With a first slice of 10 and four copied slices, slices 10 to 13 are copied.
    constexpr int kCopiedCtSlices = 4;
    constexpr int kCopiedMrSlice = 2;
    std::vector<std::unique_ptr<DcmDataset>> copiedCt;
    for (int slice = 0; slice < kCtSlices; ++slice) {
        auto ct = makeCtSlice(slice);
        layout.write(*ct, "CT", "CT");
        if (slice >= kFirstCopiedCtSlice && slice < kFirstCopiedCtSlice + kCopiedCtSlices)
            copiedCt.push_back(std::move(ct));
    }
    std::unique_ptr<DcmDataset> copiedMr;
    for (int slice = 0; slice < kMrSlices; ++slice) {
        auto mr = makeMrSlice(slice);
        layout.write(*mr, "MR", "MR");
        // Only slice 2, the third of the six, is kept for an RLE copy.
        if (slice == kCopiedMrSlice)
            copiedMr = std::move(mr);
    }
    const auto cine = makeUsCine(1, kUsCineFrames, false);
    layout.write(*cine, "US", "US");
    // The colour-by-plane cine and the MONOCHROME1 pattern are never copied, so they are written
    // straight from temporaries.
    layout.write(*makeUsCine(2, kUsPlanarFrames, true), "US", "US");
    const auto pattern = makeTestPattern(false);
    layout.write(*pattern, "SC", "SC");
    layout.write(*makeTestPattern(true), "SC", "SC");
    const auto palette = makePaletteImage();
    layout.write(*palette, "SC", "SC");

    // Only slice 10, the first kept CT slice, gets an RLE copy; all four kept slices get JPEG
    // Lossless copies below.
    writeCopy(layout, *copiedCt.front(), kCtStudy, EXS_RLELossless, "RLE", "CT");
    writeCopy(layout, *copiedMr, kMrStudy, EXS_RLELossless, "RLE", "MR");
    writeCopy(layout, *cine, kUsStudy, EXS_RLELossless, "RLE", "US");
    writeCopy(layout, *palette, kScStudy, EXS_RLELossless, "RLE", "SC");
    writeCopy(layout, *pattern, kScStudy, EXS_JPEGProcess1, "JPEG", "SC");
    writeCopy(layout, *cine, kUsStudy, EXS_JPEGProcess1, "JPEG", "US");
    for (const auto& ct : copiedCt)
        writeCopy(layout, *ct, kCtStudy, EXS_JPEGProcess14SV1, "JPEGLL", "CT");

    // The DICOMDIR goes last, because its interface adds each file by reading it from below
    // `root`.
    writeDicomDir(root, layout.files());
    return layout.files();
}

} // namespace korva::samplestudy
