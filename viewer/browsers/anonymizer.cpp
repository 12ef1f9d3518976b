/*
 * Builds the anonymised copy with the DCT data-set library: open the source, overwrite Patient's
 * Name and Patient ID, optionally zero a rectangle of uncompressed monochrome pixels, then save to
 * a fresh temporary file made owner-only. Every step works on the in-memory tree, so the source
 * file is only read. Any failing step returns an empty copy, and a copy already created by then
 * removes its file as it goes out of scope. AnonymizedCopy's move operations hand over the path
 * and clear the source object, so exactly one object deletes each file.
 */
#include "viewer/browsers/anonymizer.h"

#include "contracts/morvel32.h"
#include "platform/tempfile.h"

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace tavion {
namespace {

// The data set is closed on every return path, including the early empty returns.
struct TreeCloser {
    void operator()(DCT_Node* root) const { dcCloseDataSet(root); }
};
using Tree = std::unique_ptr<DCT_Node, TreeCloser>;

QByteArray storedText(const QString& value)
{
    // Cut to 63 characters before conversion. Characters outside Latin-1 become '?' in Qt's
    // conversion.
    return value.left(kMaxAnonymizedValueLength).toLatin1();
}

bool setText(DCT_Node& root, ElementIdType id, const QString& value)
{
    QByteArray bytes = storedText(value);
    const auto length = static_cast<unsigned>(bytes.size());
    // An existing element is overwritten and a missing one is inserted. Either failure makes
    // anonymizeFile give up.
    if (DCT_Node* node = root.FindNode(id))
        return node->SetValue(bytes.data(), length) != 0;
    return root.InsertNode(id, bytes.data(), length) != nullptr;
}

// The Photometric Interpretation up to its first white space.
QByteArray photometricOf(const DCT_Node& root)
{
    const DCT_Node* node = root.FindNode(dcPhotometricInterpretation);
    if (!node)
        return "<UNKNOWN>";
    // The buffer starts zero-filled. A padded value such as "MONOCHROME2 " is compared as
    // "MONOCHROME2".
    char value[65] = {};
    node->GetValue(value, sizeof value);
    const QByteArray text(value);
    const qsizetype space = text.indexOf(' ');
    return space < 0 ? text : text.left(space);
}

unsigned valueOr(const DCT_Node& root, ElementIdType id, unsigned fallback)
{
    const DCT_Node* node = root.FindNode(id);
    return node ? node->GetUSValue() : fallback;
}

// Sets the rectangle to 0 on every frame of an uncompressed 8- or 16-bit MONOCHROME2 image;
// any other image, and pixel data that does not hold all its frames, keep their pixels.
bool darkenPixels(DCT_Node& root, const DarkenRect& rect)
{
    DCT_Node* pixels = root.FindNode(dcPixelData);
    if (!pixels || pixels->IsEncodedPixelData() || photometricOf(root) != "MONOCHROME2")
        return true;
    // If Bits Allocated is missing, 8 is assumed.
    const unsigned bitsAllocated = valueOr(root, dcBitsAllocated, 8);
    if (bitsAllocated != 8 && bitsAllocated != 16)
        return true;
    const std::int64_t rows = valueOr(root, dcRows, 0);
    const std::int64_t columns = valueOr(root, dcColumns, 0);
    const DCT_Node* framesNode = root.FindNode(dcNumberOfFrames);
    // A zero or negative Number of Frames counts as one frame.
    const std::int64_t frames = framesNode ? std::max(framesNode->GetDSIntValue(), 1) : 1;
    const std::int64_t sampleBytes = bitsAllocated / 8;
    // For example, a 512 × 512 image at 16 bits needs 524288 bytes per frame, so 10 frames need
    // 5242880. Anything shorter is left untouched.
    const std::int64_t frameBytes = rows * columns * sampleBytes;
    const std::int64_t needed = frameBytes * frames;
    // frameBytes is 0 when Rows or Columns is missing. Skipping the image still counts as success,
    // so the copy is written with its pixels unchanged.
    if (frameBytes == 0 || needed > pixels->valueLength)
        return true;

    // Clipping to the image: {−5, 10, 600, 20} on 512 columns darkens columns 0–511 of rows 10–19.
    const std::int64_t left = std::max(rect.left, 0);
    const std::int64_t top = std::max(rect.top, 0);
    const std::int64_t right = std::min<std::int64_t>(rect.right, columns);
    const std::int64_t bottom = std::min<std::int64_t>(rect.bottom, rows);
    if (left >= right || top >= bottom)
        return true;

    // The whole value is kept, so bytes after the last frame (padding) stay as they were.
    std::vector<unsigned char> data(pixels->valueLength);
    if (pixels->GetPixelData(0, pixels->valueLength, data.data()) !=
        static_cast<int>(pixels->valueLength))
        return false;
    for (std::int64_t frame = 0; frame < frames; ++frame) {
        for (std::int64_t y = top; y < bottom; ++y) {
            unsigned char* row = data.data() + frame * frameBytes + (y * columns) * sampleBytes;
            // Whole samples are zeroed byte by byte, so the byte order of 16-bit samples does not
            // matter.
            std::fill(row + left * sampleBytes, row + right * sampleBytes, 0);
        }
    }
    return pixels->SetValue(data.data(), pixels->valueLength) != 0;
}

} // namespace

AnonymizedCopy::~AnonymizedCopy()
{
    remove();
}

AnonymizedCopy::AnonymizedCopy(AnonymizedCopy&& other) noexcept : path_(std::move(other.path_))
{
    // Clearing the source's path stops its destructor from deleting the file this object now owns.
    other.path_.clear();
}

AnonymizedCopy& AnonymizedCopy::operator=(AnonymizedCopy&& other) noexcept
{
    if (this != &other) {
        // The file this object owned until now is deleted before it takes over the other's.
        remove();
        path_ = std::move(other.path_);
        other.path_.clear();
    }
    return *this;
}

void AnonymizedCopy::remove()
{
    // The result of the delete is not checked, and the path is cleared either way.
    if (!path_.empty())
        std::remove(path_.c_str());
    path_.clear();
}

AnonymizedCopy anonymizeFile(const QString& source, const QString& newId, const QString& newName,
                             const std::optional<DarkenRect>& darken)
{
    Tree root(dcOpenDataSetFile(QFile::encodeName(source).constData(), dcOpenEverything));
    if (!root)
        return {};
    // Name is set before ID, and any failure ends the copy before a temporary file exists.
    if (!setText(*root, dcPatientName, newName) || !setText(*root, dcPatientID, newId))
        return {};
    if (darken && !darkenPixels(*root, *darken))
        return {};

    // An empty path from the temp-file call leaves the copy false.
    AnonymizedCopy copy(platform::createTempFile("tavion-anonymized-", ".dcm"));
    // Returning {} here lets the copy's destructor delete the half-written temporary file.
    if (!copy || !root->SaveDataSetAs(copy.path().c_str(), dcSaveModifiedCopy))
        return {};
    // The save replaces the file; keep it private whatever the save created.
    if (::chmod(copy.path().c_str(), S_IRUSR | S_IWUSR) != 0)
        return {};
    return copy;
}

} // namespace tavion
