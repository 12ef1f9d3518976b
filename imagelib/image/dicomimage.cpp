// Construction, release and attribute loading of KVT_DicomImage, and its attribute queries.
#include "imagelib/image/dicomimage.h"

#include "imagelib/bitmap/diagnostic.h"
#include "imagelib/image/datasetfile.h"
#include "imagelib/image/encodedframetable.h"
#include "imagelib/image/imagegeometry.h"
#include "imagelib/image/photometric.h"
#include "platform/globalmem.h"

#include <cstring>
#include <string>

namespace {

// Ties an element id type to its group and element; LoadFrom fills infoText by this table and both
// GetInformationData overloads read through it.
struct InformationSlot {
    int elementIdType;
    std::uint16_t group;
    std::uint16_t element;
};

// Slot order of infoText.
constexpr InformationSlot informationSlots[8] = {
    {158, 0x0010, 0x0010}, // Patient's Name
    {161, 0x0010, 0x0030}, // Patient's Birth Date
    {163, 0x0010, 0x0040}, // Patient's Sex
    {100, 0x0008, 0x0060}, // Modality
    {159, 0x0010, 0x0020}, // Patient ID
    {373, 0x0020, 0x000D}, // Study Instance UID
    {374, 0x0020, 0x000E}, // Series Instance UID
    {80, 0x0008, 0x0018},  // SOP Instance UID
};

// Each infoText row has 65 bytes, room for 64 characters and the terminator.
constexpr std::size_t informationTextLength = 64;

// Capacity must be at least 1. With capacity 65 and a 100-character text, 64 characters and a
// terminator are copied.
void copyCut(char* dest, std::size_t capacity, const std::string& text) {
    std::size_t length = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::memcpy(dest, text.data(), length);
    dest[length] = '\0';
}

} // namespace

KVT_DicomImage::KVT_DicomImage() {
    // Reset before the load, so a failed load leaves a blank object with 0 frames and no frame
    // arrays.
    Reset();
}

KVT_DicomImage::KVT_DicomImage(const char* fileName) {
    Reset();
    LoadFrom(fileName);
}

KVT_DicomImage::~KVT_DicomImage() {
    ReleaseAll();
}

// The defaults match the fallbacks LoadFrom uses for absent attributes, such as rescale intercept
// -1024 and 8 bits allocated. Reset drops the arrays without freeing the blocks they point to, so
// loaded blocks must be released first.
void KVT_DicomImage::Reset() {
    isEncoded = 0;
    frameOffsets.reset();
    encodedFrames.reset();
    dibCompression = 0;
    std::memset(fileName, 0, sizeof fileName);
    std::memset(photometric, 0, sizeof photometric);
    columns = 0;
    rows = 0;
    frameCount = 0;
    frameTime = 0.0;
    rescaleSlope = 1.0;
    rescaleIntercept = -1024.0;
    pixelRepresentation = 0;
    bitsAllocated = 8;
    planarConfiguration = 0;
    highBit = 0;
    aspectVertical = 1;
    aspectHorizontal = 1;
    std::memset(infoText, 0, sizeof infoText);
    pixelBuffers.reset();
    dibs.reset();
    frameRanges.reset();
    lutEntries = 0;
    lutBits = 0;
    redLut.reset();
    greenLut.reset();
    blueLut.reset();
    std::memset(transferSyntax, 0, sizeof transferSyntax);
    zoom = 1.0;
    zoomType = ZoomDuplicate;
    windowWidth = 0;
    windowCenter = 0;
    pixelMin = 0;
    pixelMax = 0;
    invert = 0;
}

void KVT_DicomImage::ReleaseAll() {
    // These walk the per-frame arrays to free each block, so they run before the arrays are
    // dropped.
    FreeAllPixelBuffers();
    ForgetAllDibs();
    pixelBuffers.reset();
    dibs.reset();
    frameRanges.reset();
    redLut.reset();
    greenLut.reset();
    blueLut.reset();
    frameOffsets.reset();
    encodedFrames.reset();
}

bool KVT_DicomImage::IsFrameInRange(int frame) const {
    // The arrays are null after a failed load, so every frame then counts as out of range.
    return frame >= 0 && frame < int(frameCount) && pixelBuffers && dibs;
}

int KVT_DicomImage::LoadFrom(const char* path) {
    // A null path is opened as an empty name.
    gravon::DataSetFile dataSet(path ? path : "", dcOpenAttributes);
    if (!dataSet) {
        gravon::diagnostic(std::string("Error opening dataset file : ") + (path ? path : ""));
        return 0;
    }
    // Callers load once per object; a second load starts from a clean object.
    ReleaseAll();
    // Reset runs after ReleaseAll, so no loaded block is lost when the arrays are dropped.
    Reset();

    // Number of Frames defaults to 1 when absent or empty.
    frameCount = std::uint16_t(dataSet.integerString(0x0028, 0x0008, 1));
    copyCut(transferSyntax, sizeof transferSyntax,
            dataSet.text(0x0002, 0x0010, sizeof transferSyntax - 1));
    columns = dataSet.unsignedShort(0x0028, 0x0011, 0);
    rows = dataSet.unsignedShort(0x0028, 0x0010, 0);
    frameTime = dataSet.decimalString(0x0018, 0x1063, 0.0);
    if (dataSet.find(0x0028, 0x0004))
        copyCut(photometric, sizeof photometric,
                gravon::photometricToken(dataSet.text(0x0028, 0x0004, 1024).c_str()));
    else
        copyCut(photometric, sizeof photometric, "<UNKNOWN>");
    bitsAllocated = dataSet.unsignedShort(0x0028, 0x0100, 8);
    rescaleSlope = dataSet.decimalString(0x0028, 0x1053, 1.0);
    rescaleIntercept = dataSet.decimalString(0x0028, 0x1052, -1024.0);
    pixelRepresentation = std::int16_t(dataSet.unsignedShort(0x0028, 0x0103, 0));
    planarConfiguration = std::int16_t(dataSet.unsignedShort(0x0028, 0x0006, 0));
    highBit = dataSet.unsignedShort(0x0028, 0x0102, 0);

    const DCT_Node* pixelData = dataSet.find(0x7FE0, 0x0010);
    // Only encapsulated pixel data gets a frame table; LocateEncodedFrames also sets isEncoded.
    if (pixelData && pixelData->IsEncodedPixelData())
        LocateEncodedFrames(*pixelData);
    // make_unique value-initialises the arrays, so each frame's raw image and display bitmap slot
    // starts null.
    pixelBuffers = std::make_unique<void*[]>(frameCount);
    dibs = std::make_unique<void*[]>(frameCount);
    frameRanges = std::make_unique<FrameRange[]>(frameCount);

    for (std::size_t slot = 0; slot < std::size(informationSlots); ++slot)
        copyCut(infoText[slot], sizeof infoText[slot],
                dataSet.text(informationSlots[slot].group, informationSlots[slot].element,
                             informationTextLength));

    gravon::AspectRatio ratio =
        gravon::parseAspectRatio(dataSet.text(0x0028, 0x0034, 64, "1\\1").c_str());
    if (gravon::isWeirdAspectRatio(ratio)) {
        gravon::diagnostic("Weird aspect ratio ignored : " + std::to_string(ratio.vertical) + "/" +
                           std::to_string(ratio.horizontal));
        ratio = gravon::AspectRatio{};
    }
    aspectVertical = ratio.vertical;
    aspectHorizontal = ratio.horizontal;

    copyCut(fileName, sizeof fileName, path ? path : "");
    // Palette images load their colour tables now; MONOCHROME1 images are marked for inversion.
    if (std::strcmp(photometric, "PALETTE") == 0)
        InitPaletteData();
    else if (std::strcmp(photometric, "MONOCHROME1") == 0)
        invert = 1;
    return 1;
}

unsigned short KVT_DicomImage::GetWidth() {
    return columns;
}

unsigned short KVT_DicomImage::GetHeight() {
    return rows;
}

int KVT_DicomImage::GetSize(unsigned short& width, unsigned short& height) {
    width = columns;
    height = rows;
    // Returns 1 whenever the width is not 0, even when the height is 0.
    return columns != 0;
}

unsigned short KVT_DicomImage::GetNominalWidth() {
    return gravon::nominalWidth(columns, {aspectVertical, aspectHorizontal});
}

unsigned short KVT_DicomImage::GetNominalHeight() {
    return gravon::nominalHeight(rows, {aspectVertical, aspectHorizontal});
}

int KVT_DicomImage::GetNominalSize(unsigned short& width, unsigned short& height) {
    width = GetNominalWidth();
    height = GetNominalHeight();
    return width != 0;
}

unsigned short KVT_DicomImage::GetNumber() {
    return frameCount;
}

int KVT_DicomImage::IsEncoded() {
    return isEncoded;
}

int KVT_DicomImage::IsLossy() {
    // Only this one transfer syntax UID counts as lossy.
    return std::strcmp(transferSyntax, "1.2.840.10008.1.2.4.50") == 0;
}

double KVT_DicomImage::GetFrameTime() {
    return frameTime;
}

void KVT_DicomImage::GetPhotometricInterpretation(char* dest) {
    // Copies at most 63 characters and a terminator, so dest needs 64 bytes.
    if (dest)
        copyCut(dest, sizeof photometric, photometric);
}

int KVT_DicomImage::IsGrayscaleImage() {
    return gravon::classifyPhotometric(photometric) == gravon::PhotometricClass::Grey;
}

int KVT_DicomImage::IsRGBImage() {
    return gravon::classifyPhotometric(photometric) == gravon::PhotometricClass::Rgb;
}

int KVT_DicomImage::IsPaletteImage() {
    return gravon::classifyPhotometric(photometric) == gravon::PhotometricClass::Palette;
}

// For example 16 for the grey test image, 24 for RGB, 8 for PALETTE and 0 for any other
// interpretation.
int KVT_DicomImage::GetBitsPerPixel() {
    if (IsGrayscaleImage())
        return bitsAllocated;
    if (std::strcmp(photometric, "RGB") == 0)
        return 24;
    if (std::strcmp(photometric, "PALETTE") == 0)
        return 8;
    return 0;
}

int KVT_DicomImage::GetInformationData(int elementIdType, char* dest) {
    if (!dest)
        return 0;
    for (std::size_t slot = 0; slot < std::size(informationSlots); ++slot) {
        if (informationSlots[slot].elementIdType == elementIdType) {
            // The whole 65-byte row is copied, so dest must hold 65 bytes.
            std::memcpy(dest, infoText[slot], sizeof infoText[slot]);
            return 1;
        }
    }
    // An unknown id clears dest and returns 0.
    dest[0] = '\0';
    return 0;
}

int KVT_DicomImage::GetInformationData(unsigned short group, unsigned short element, char* dest) {
    if (!dest)
        return 0;
    // Cleared first, so a pair with no element id type leaves an empty string.
    dest[0] = '\0';
    int elementIdType = dcFindElementIdType(group, element);
    // -1 means the pair has no element id type.
    if (elementIdType == -1)
        return 0;
    return GetInformationData(elementIdType, dest);
}
