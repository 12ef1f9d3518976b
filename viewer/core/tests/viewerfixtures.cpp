/*
 * Writes small DICOM Part 10 test files and offers a few helpers for tests. writeGreyImage builds
 * a 16-bit CT dataset whose pixels form a horizontal ramp. writeByteImage builds an 8-bit grey or
 * RGB dataset whose samples come from a callback. Both fill a DCMTK dataset, append the pixel
 * data, save it as explicit little endian, and throw std::runtime_error when saving fails. The
 * other functions copy a sample-study file, read a whole file, save a screenshot when an
 * environment variable names a directory, and count pixels of a given colour inside a rectangle of
 * a QImage.
 */
#include "viewerfixtures.h"

#include "korva_test_support.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <QWidget>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace tavion::test {

void writeGreyImage(const std::filesystem::path& path, const TestImage& image) {
    DcmFileFormat file;
    DcmDataset& data = *file.getDataset();
    data.putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage);
    // These identifiers are constants, so every grey image written here carries the same SOP
    // instance, study and series UIDs.
    data.putAndInsertString(DCM_SOPInstanceUID, "1.2.999.5.71.16.1");
    data.putAndInsertString(DCM_StudyInstanceUID, "1.2.999.5.71.16.2");
    data.putAndInsertString(DCM_SeriesInstanceUID, "1.2.999.5.71.16.3");
    // An empty optional leaves the attribute out of the dataset altogether rather than writing it
    // empty.
    if (image.modality)
        data.putAndInsertString(DCM_Modality, image.modality->c_str());
    if (image.patientName)
        data.putAndInsertString(DCM_PatientName, image.patientName->c_str());
    // Rows and columns are cast to 16 bits, so both must stay at or below 65535.
    data.putAndInsertUint16(DCM_Rows, Uint16(image.rows));
    data.putAndInsertUint16(DCM_Columns, Uint16(image.columns));
    data.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    data.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    data.putAndInsertUint16(DCM_BitsAllocated, 16);
    // Twelve of sixteen bits are stored, so pixel values must lie in 0..4095, the range of the
    // default low and high.
    data.putAndInsertUint16(DCM_BitsStored, 12);
    data.putAndInsertUint16(DCM_HighBit, 11);
    data.putAndInsertUint16(DCM_PixelRepresentation, 0);
    // Stored values are Hounsfield units + 1024, as the image library keeps them.
    data.putAndInsertString(DCM_RescaleIntercept, "-1024");
    data.putAndInsertString(DCM_RescaleSlope, "1");
    if (image.frameTime)
        data.putAndInsertString(DCM_FrameTime, image.frameTime->c_str());
    // A single-frame image carries no NumberOfFrames attribute at all.
    if (image.frames > 1)
        data.putAndInsertString(DCM_NumberOfFrames, std::to_string(image.frames).c_str());
    // Frames follow one another, each stored row by row, so the buffer holds columns × rows ×
    // frames values.
    std::vector<Uint16> pixels(std::size_t(image.columns) * image.rows * image.frames);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        int x = int(i % std::size_t(image.columns));
        if (image.varied) {
            const std::size_t row = i / std::size_t(image.columns);
            // Here `row` counts rows across all frames, so each row shifts the ramp by one column
            // and each frame adds seven more. With 64 × 48 pixels, x 10 in global row 50 (frame 1,
            // row 2) becomes (10 + 50 + 7) % 64 = 3.
            x = int((std::size_t(x) + row + 7 * (row / std::size_t(image.rows))) %
                    std::size_t(image.columns));
        }
        // Integer arithmetic maps column 0 to low and column columns−1 to high, so at least two
        // columns are needed. With the defaults, x 32 gives 4095 × 32 / 63 = 2080.
        pixels[i] = Uint16(image.low + (image.high - image.low) * x / (image.columns - 1));
    }
    data.putAndInsertUint16Array(DCM_PixelData, pixels.data(), unsigned(pixels.size()));
    if (file.saveFile(path.c_str(), EXS_LittleEndianExplicit).bad())
        throw std::runtime_error("cannot write " + path.string());
}

void writeByteImage(const std::filesystem::path& path, const ByteImage& image) {
    DcmFileFormat file;
    DcmDataset& data = *file.getDataset();
    data.putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    data.putAndInsertString(DCM_SOPInstanceUID, "1.2.999.5.71.8.1");
    data.putAndInsertString(DCM_StudyInstanceUID, "1.2.999.5.71.8.2");
    data.putAndInsertString(DCM_SeriesInstanceUID, "1.2.999.5.71.8.3");
    data.putAndInsertString(DCM_Modality, "OT");
    // RGB images have three samples per pixel; grey images have one.
    const int samples = image.rgb ? 3 : 1;
    data.putAndInsertUint16(DCM_Rows, Uint16(image.rows));
    data.putAndInsertUint16(DCM_Columns, Uint16(image.columns));
    data.putAndInsertUint16(DCM_SamplesPerPixel, Uint16(samples));
    data.putAndInsertString(DCM_PhotometricInterpretation, image.rgb ? "RGB" : "MONOCHROME2");
    if (image.rgb)
        data.putAndInsertUint16(DCM_PlanarConfiguration, 0);
    data.putAndInsertUint16(DCM_BitsAllocated, 8);
    data.putAndInsertUint16(DCM_BitsStored, 8);
    data.putAndInsertUint16(DCM_HighBit, 7);
    data.putAndInsertUint16(DCM_PixelRepresentation, 0);
    if (image.frames > 1)
        data.putAndInsertString(DCM_NumberOfFrames, std::to_string(image.frames).c_str());
    std::vector<Uint8> pixels;
    pixels.reserve(std::size_t(image.columns) * image.rows * image.frames * samples);
    // `value` is called once per sample, in the order frame, row, column, sample, and must hold a
    // callable. Its int result is cut to its low eight bits.
    for (int f = 0; f < image.frames; ++f)
        for (int y = 0; y < image.rows; ++y)
            for (int x = 0; x < image.columns; ++x)
                for (int s = 0; s < samples; ++s)
                    pixels.push_back(Uint8(image.value(f, x, y, s)));
    // A DICOM element value must have even length, so an odd byte count gets one zero byte
    // appended. For example, a 3 × 3 grey single frame grows from 9 to 10 bytes.
    if (pixels.size() % 2)
        pixels.push_back(0);
    data.putAndInsertUint8Array(DCM_PixelData, pixels.data(), unsigned(pixels.size()));
    if (file.saveFile(path.c_str(), EXS_LittleEndianExplicit).bad())
        throw std::runtime_error("cannot write " + path.string());
}

// Only the file name of `relative` is kept, so "CT/CT000001" lands as dir/CT000001. An existing
// file is overwritten, and copy_file throws std::filesystem::filesystem_error on failure.
std::filesystem::path copySample(const std::string& relative, const std::filesystem::path& dir) {
    const std::filesystem::path source = korva::test::sampleStudyDir() / relative;
    const std::filesystem::path target = dir / source.filename();
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
    return target;
}

std::string readBytes(const std::filesystem::path& path) {
    // Binary mode keeps the bytes exactly as stored, without newline translation.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void saveScreenshot(QWidget& widget, const QString& name) {
    const QByteArray dir = qgetenv("KORVA_SCREENSHOT_DIR");
    // Nothing is saved when the variable is unset or empty, and the directory is not created here.
    if (!dir.isEmpty())
        widget.grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
}

int countColour(const QImage& image, const QRect& area, QRgb colour) {
    int count = 0;
    // The area is clipped to the image, so parts outside it are not counted, and an area lying
    // wholly outside gives 0.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return count;
}

int countGreenish(const QImage& image, const QRect& area) {
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            // A pixel counts when green exceeds the larger of red and blue by more than 60. For
            // example, (40, 200, 90) counts because 200 − 90 = 110, and no grey pixel ever counts.
            count += qGreen(p) - std::max(qRed(p), qBlue(p)) > 60;
        }
    return count;
}

} // namespace tavion::test
