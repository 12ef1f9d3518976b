/*
 * Builds a DICOM secondary-capture dataset with DCMTK from captured frames and identity fields,
 * then writes it to disk. writeCaptureFile runs describe for identification, dates and SOP class,
 * then putPixels for the image attributes and pixel data. Both work through one DatasetBuilder
 * that keeps only the first problem as a readable message. With no problem, the pixels may be
 * recompressed as baseline JPEG, and the file is saved to a temporary name beside the target, then
 * renamed into place. An empty string means success.
 */
#include "capturefile.h"

#include "dicomfilewriter.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dctk.h>
#include <dcmtk/dcmjpeg/djencode.h>
#include <dcmtk/dcmjpeg/djrploss.h>

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace calder {
namespace {

// Frames of a multi-frame capture are shown one after another at this pace.
constexpr const char* kFrameTimeMs = "100";
constexpr int kJpegQuality = 90;

// Any byte from 0x80 up counts as non-ASCII, and describe uses this to decide whether to declare a
// character set.
bool isAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80)
            return false;
    return true;
}

// Accepts decimal components without leading zeros, joined by dots, at most 64 characters:
// "1.20.3" passes, while "1.02", "1..2" and an empty string fail. The pattern is compiled once and
// kept.
bool isUid(const std::string& uid) {
    static const QRegularExpression form(QStringLiteral("^(0|[1-9][0-9]*)(\\.(0|[1-9][0-9]*))*$"));
    return !uid.empty() && uid.size() <= 64 && form.match(QString::fromStdString(uid)).hasMatch();
}

// A date the caller typed (YYYYMMDD) when it is a calendar date; an unknown date otherwise, so
// that the dialog's placeholder "00000000" does not make the file invalid.
std::string calendarDateOrEmpty(const std::string& text) {
    const QDate date = QDate::fromString(QString::fromStdString(text), QStringLiteral("yyyyMMdd"));
    // The length check also requires exactly eight characters.
    return date.isValid() && text.size() == 8 ? text : std::string();
}

// Puts attributes into one dataset and records the first failure as a message. Once a problem is
// set, every later put is skipped, so problem() reports the earliest error and callers can chain
// puts without checking each one. The dataset is held by reference and must outlive the builder.
class DatasetBuilder {
public:
    explicit DatasetBuilder(DcmDataset& dataset) : dataset_(dataset) {}

    // Puts `value`; a non-empty value must be valid for the attribute's value representation.
    void text(const DcmTagKey& tag, const std::string& value, const char* label,
              const char* multiplicity = "1") {
        if (!problem_.isEmpty())
            return;
        OFCondition status = dataset_.putAndInsertString(tag, value.c_str());
        DcmElement* element = nullptr;
        // Empty values are stored without checks as zero-length attributes. A non-empty value must
        // meet the multiplicity, and each backslash-separated part must fit the VR's maximum
        // length, so "DERIVED\SECONDARY" is checked as two values against "2-n".
        if (status.good() && !value.empty() && dataset_.findAndGetElement(tag, element).good()) {
            status = element->checkValue(multiplicity);
            const std::size_t longest = DcmVR(element->getVR()).getMaxValueLength();
            for (const QString& part : QString::fromStdString(value).split(QLatin1Char('\\')))
                if (status.good() && part.size() > qsizetype(longest))
                    status = EC_MaximumLengthViolated;
        }
        // The message names the attribute by its label and quotes the value together with DCMTK's
        // condition text.
        if (status.bad())
            problem_ = QStringLiteral("The %1 \"%2\" cannot be written into a DICOM file (%3).")
                           .arg(QLatin1String(label), QString::fromStdString(value),
                                QString::fromLatin1(status.text()));
    }

    void uid(const DcmTagKey& tag, const std::string& value, const char* label) {
        if (!problem_.isEmpty())
            return;
        // The form is checked before writing, so a malformed UID gets its own message instead of a
        // value-representation error.
        if (!isUid(value)) {
            problem_ = QStringLiteral("The %1 \"%2\" is not a valid DICOM UID (digits and dots, "
                                      "at most 64 characters).")
                           .arg(QLatin1String(label), QString::fromStdString(value));
            return;
        }
        text(tag, value, label);
    }

    void number(const DcmTagKey& tag, long value) { text(tag, std::to_string(value), "number"); }

    void integer(const DcmTagKey& tag, Uint16 value) {
        if (problem_.isEmpty() && dataset_.putAndInsertUint16(tag, value).bad())
            problem_ = QStringLiteral("The image attributes cannot be set.");
    }

    const QString& problem() const { return problem_; }
    // Records failures of calls the builder does not wrap, and keeps only the first problem.
    void fail(const QString& problem) {
        if (problem_.isEmpty())
            problem_ = problem;
    }

private:
    DcmDataset& dataset_;
    QString problem_;
};

// One frame uses the single-frame class, and more frames pick the grey-byte or true-colour
// multi-frame class by frame colour.
const char* sopClassOf(const Frames& frames) {
    if (frames.count == 1)
        return UID_SecondaryCaptureImageStorage;
    return frames.colour == FrameColour::Monochrome2
               ? UID_MultiframeGrayscaleByteSecondaryCaptureImageStorage
               : UID_MultiframeTrueColorSecondaryCaptureImageStorage;
}

void describe(DatasetBuilder& put, const CaptureIdentity& id, const Frames& frames) {
    // Content and creation date and time all come from this one reading of the clock, so they
    // agree.
    const QDateTime now = QDateTime::currentDateTime();
    const std::string today = now.toString(QStringLiteral("yyyyMMdd")).toStdString();
    const std::string time = now.toString(QStringLiteral("HHmmss")).toStdString();
    const bool ascii = isAscii(id.patientName) && isAscii(id.patientId) && isAscii(id.studyId) &&
                       isAscii(id.accessionNumber) && isAscii(id.seriesDescription);
    // Declares "ISO_IR 192" (UTF-8) only when one of the typed free-text fields holds a non-ASCII
    // byte.
    if (!ascii)
        put.text(DCM_SpecificCharacterSet, "ISO_IR 192", "character set");
    put.text(DCM_ImageType, "DERIVED\\SECONDARY", "image type", "2-n");
    put.text(DCM_SOPClassUID, sopClassOf(frames), "SOP class UID");
    put.uid(DCM_SOPInstanceUID, id.imageUid, "image UID");
    put.text(DCM_StudyDate, calendarDateOrEmpty(id.studyDate), "study date");
    put.text(DCM_ContentDate, today, "content date");
    put.text(DCM_InstanceCreationDate, today, "creation date");
    put.text(DCM_StudyTime, id.studyTime, "study time");
    put.text(DCM_ContentTime, time, "content time");
    put.text(DCM_InstanceCreationTime, time, "creation time");
    put.text(DCM_AccessionNumber, id.accessionNumber, "accession number");
    std::string modality = QString::fromStdString(id.modality).toUpper().toStdString();
    put.text(DCM_Modality, modality.empty() ? "OT" : modality, "modality");
    put.text(DCM_ConversionType, "WSD", "conversion type");
    // Empty strings create zero-length attributes, which text() leaves unchecked.
    put.text(DCM_Manufacturer, "", "manufacturer");
    put.text(DCM_ReferringPhysicianName, "", "referring physician");
    if (!id.seriesDescription.empty())
        put.text(DCM_SeriesDescription, id.seriesDescription, "series description");
    put.text(DCM_SecondaryCaptureDeviceManufacturer, "Korva", "device manufacturer");
    put.text(DCM_SecondaryCaptureDeviceManufacturerModelName, "Calder32", "device model");
    put.text(DCM_PatientName, id.patientName, "patient name");
    put.text(DCM_PatientID, id.patientId, "patient ID");
    put.text(DCM_PatientBirthDate, calendarDateOrEmpty(id.birthDate), "birth date");
    put.text(DCM_PatientSex, id.sex, "patient sex");
    put.uid(DCM_StudyInstanceUID, id.studyUid, "study UID");
    put.uid(DCM_SeriesInstanceUID, id.seriesUid, "series UID");
    put.text(DCM_StudyID, id.studyId, "study ID");
    put.number(DCM_SeriesNumber, id.seriesNumber);
    put.number(DCM_InstanceNumber, id.imageNumber);
    put.text(DCM_Laterality, "", "laterality");
    put.text(DCM_PatientOrientation, "", "patient orientation");
    put.text(DCM_BurnedInAnnotation, "NO", "burned-in annotation");
}

// Writes 8-bit unsigned samples, one per pixel for grey and three interleaved for RGB, then
// inserts frames.bytes as the pixel data. Multi-frame files also get the frame count, a frame
// increment pointer naming Frame Time, and the fixed frame time. Multi-frame grey files add an
// identity rescale and presentation LUT shape.
void putPixels(DatasetBuilder& put, DcmDataset& dataset, const Frames& frames) {
    const bool rgb = frames.colour == FrameColour::Rgb;
    put.integer(DCM_SamplesPerPixel, rgb ? 3 : 1);
    put.text(DCM_PhotometricInterpretation, rgb ? "RGB" : "MONOCHROME2", "photometric");
    if (frames.count > 1) {
        put.number(DCM_NumberOfFrames, frames.count);
        // The builder does not wrap tag-valued attributes, so this insert is guarded by hand and
        // its failure is recorded through fail().
        if (put.problem().isEmpty() &&
            dataset.putAndInsertTagKey(DCM_FrameIncrementPointer, DCM_FrameTime).bad())
            put.fail(QStringLiteral("The frame increment pointer cannot be set."));
        put.text(DCM_FrameTime, kFrameTimeMs, "frame time");
    }
    put.integer(DCM_Rows, static_cast<Uint16>(frames.height));
    put.integer(DCM_Columns, static_cast<Uint16>(frames.width));
    put.integer(DCM_BitsAllocated, 8);
    put.integer(DCM_BitsStored, 8);
    put.integer(DCM_HighBit, 7);
    put.integer(DCM_PixelRepresentation, 0);
    if (rgb)
        put.integer(DCM_PlanarConfiguration, 0);
    else if (frames.count > 1) {
        put.text(DCM_RescaleIntercept, "0", "rescale intercept");
        put.text(DCM_RescaleSlope, "1", "rescale slope");
        put.text(DCM_RescaleType, "US", "rescale type");
        put.text(DCM_PresentationLUTShape, "IDENTITY", "presentation LUT shape");
    }
    if (put.problem().isEmpty() &&
        dataset
            .putAndInsertUint8Array(DCM_PixelData, frames.bytes.data(),
                                    static_cast<unsigned long>(frames.bytes.size()))
            .bad())
        put.fail(QStringLiteral("Not enough memory for the image's pixels."));
}

// Encodes the frames as baseline JPEG; the identification stays as given.
QString compressFrames(DcmDataset& dataset) {
    // Codec registration is global to DCMTK, so call_once does it once per process even when first
    // calls overlap. Colour is converted to YCbCr and UIDs are never regenerated, which keeps the
    // identification as given.
    static std::once_flag registered;
    std::call_once(registered,
                   [] { DJEncoderRegistration::registerCodecs(ECC_lossyYCbCr, EUC_never); });
    const DJ_RPLossy parameters(kJpegQuality);
    const OFCondition status = dataset.chooseRepresentation(EXS_JPEGProcess1, &parameters);
    // canWriteXfer confirms the dataset can be written in the JPEG syntax. When the status was
    // good, the message falls back to a missing encoder.
    if (status.bad() || !dataset.canWriteXfer(EXS_JPEGProcess1))
        return QStringLiteral("The frames cannot be compressed as baseline JPEG (%1).")
            .arg(QString::fromLatin1(status.bad() ? status.text() : "no JPEG encoder"));
    return {};
}

QString saveAndRename(DcmFileFormat& file, E_TransferSyntax syntax, const std::string& path) {
    // mkstemp fills the six X characters and creates the file next to the target, so the final
    // rename stays within one directory.
    std::string temporary = path + ".XXXXXX";
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0)
        return QStringLiteral("The file %1 cannot be created: %2")
            .arg(QString::fromLocal8Bit(path.c_str()),
                 QString::fromLocal8Bit(std::strerror(errno)));
    ::close(descriptor);

    // The descriptor only reserves the name, and saveFile reopens the file by name. The meta
    // information is built here, and EWM_dontUpdateMeta keeps saveFile from replacing it.
    OFCondition status = korva::makeSuiteMetaInformation(file, syntax);
    if (status.good())
        status = file.saveFile(temporary.c_str(), syntax, EET_ExplicitLength, EGL_recalcGL,
                               EPD_noChange, 0, 0, EWM_dontUpdateMeta);
    if (status.bad()) {
        ::unlink(temporary.c_str());
        return QStringLiteral("The file %1 cannot be written: %2")
            .arg(QString::fromLocal8Bit(path.c_str()), QString::fromLatin1(status.text()));
    }
    // rename replaces the target in one step, so a write that fails earlier leaves any existing
    // file at path as it was.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        // errno is copied first because unlink may overwrite it.
        const int error = errno;
        ::unlink(temporary.c_str());
        return QStringLiteral("The file %1 cannot be written: %2")
            .arg(QString::fromLocal8Bit(path.c_str()),
                 QString::fromLocal8Bit(std::strerror(error)));
    }
    return {};
}

} // namespace

// An empty path is refused before any work. Compression sets both the pixel encoding and the save
// syntax to JPEG Process 1, and otherwise the file is explicit little-endian.
QString writeCaptureFile(const CaptureIdentity& identity, const Frames& frames, bool compress,
                         const std::string& path) {
    if (path.empty())
        return QStringLiteral("No file name was given for the DICOM file.");
    DcmFileFormat file;
    DcmDataset& dataset = *file.getDataset();
    DatasetBuilder put(dataset);
    describe(put, identity, frames);
    putPixels(put, dataset, frames);
    if (!put.problem().isEmpty())
        return put.problem();
    E_TransferSyntax syntax = EXS_LittleEndianExplicit;
    if (compress) {
        if (QString problem = compressFrames(dataset); !problem.isEmpty())
            return problem;
        syntax = EXS_JPEGProcess1;
    }
    return saveAndRename(file, syntax, path);
}

} // namespace calder
