/*
 * Writes DICOM attributes into DCMTK items and reads them back, and every write goes through
 * check, so any toolkit failure becomes a std::runtime_error that names the tag. Each put replaces
 * a value the item already holds, because the toolkit's putAndInsert calls and insert are asked to
 * replace. Series builders combine the helpers: putCommonModules fills patient, study, series,
 * equipment and instance attributes from a Study and a Series, then putPixelFormat describes the
 * pixels and putPixelData stores them. stringValue and integerValue read text back, for example
 * when a compressed copy derives its own UIDs from its source.
 */
#include "dataset_modules.h"

#include "sample_uids.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcvrss.h>
#include <dcmtk/dcmdata/dcvrus.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace korva::samplestudy {
namespace {

// The message reads as "cannot set (gggg,eeee): reason", using the toolkit's text for both the tag
// and the failure.
void check(const OFCondition& condition, const DcmTagKey& tag) {
    if (condition.bad())
        throw std::runtime_error("cannot set " + std::string(tag.toString().c_str()) + ": " +
                                 condition.text());
}

// The tag is read before release(), because the unique_ptr is empty afterwards; insert is asked to
// replace any element that already has that tag.
void insert(DcmItem& item, std::unique_ptr<DcmElement> element) {
    const DcmTagKey tag = element->getTag();
    check(item.insert(element.release(), true), tag);
}

} // namespace

void putString(DcmItem& item, const DcmTagKey& tag, const std::string& value) {
    check(item.putAndInsertOFStringArray(tag, value.c_str()), tag);
}

void putUint16(DcmItem& item, const DcmTagKey& tag, std::uint16_t value) {
    check(item.putAndInsertUint16(tag, value), tag);
}

// Builds an explicit US element so that an array of any length lands in one element; putUint16
// stores only a single value.
void putUint16s(DcmItem& item, const DcmTagKey& tag, const std::vector<std::uint16_t>& values) {
    auto element = std::make_unique<DcmUnsignedShort>(DcmTag(tag, EVR_US));
    check(element->putUint16Array(values.data(), static_cast<unsigned long>(values.size())), tag);
    insert(item, std::move(element));
}

// The element is given VR SS explicitly, so a tag whose dictionary VR may be either US or SS, such
// as Pixel Padding Value, is written in signed form.
void putSint16(DcmItem& item, const DcmTagKey& tag, std::int16_t value) {
    auto element = std::make_unique<DcmSignedShort>(DcmTag(tag, EVR_SS));
    check(element->putSint16(value), tag);
    insert(item, std::move(element));
}

// The finder's status is ignored, so a missing tag yields an empty string. A multi-valued
// attribute comes back with its values joined by backslashes.
std::string stringValue(const DcmItem& item, const DcmTagKey& tag) {
    OFString value;
    // The toolkit's finders do not change the item but are not declared const.
    const_cast<DcmItem&>(item).findAndGetOFStringArray(tag, value);
    return value.c_str();
}

// An empty or missing value, text with no leading number, or a number beyond int all become
// runtime_error. Text with a leading number parses only that part: "12abc" gives 12.
int integerValue(const DcmItem& item, const DcmTagKey& tag) {
    const std::string text = stringValue(item, tag);
    try {
        return std::stoi(text);
    } catch (const std::exception&) {
        throw std::runtime_error("no number in " + std::string(tag.toString().c_str()));
    }
}

// %.6g keeps six significant digits and drops trailing zeros: 0.9 gives "0.9", -114.75 gives
// "-114.75", 1234567 gives "1.23457e+06".
std::string decimalString(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// The instance number is used twice, as Instance Number and inside the SOP Instance UID, and the
// series number likewise feeds the Series Instance UID. The study's date and time are repeated as
// instance creation, study, series and content date and time.
void putCommonModules(DcmItem& item, const Study& study, const Series& series, int instance) {
    const std::string number = std::to_string(instance);
    putString(item, DCM_SpecificCharacterSet, "ISO_IR 100");
    putString(item, DCM_SOPClassUID, series.sopClassUid);
    putString(item, DCM_SOPInstanceUID, instanceUid(study.number, series.number, instance));
    putString(item, DCM_InstanceCreationDate, study.date);
    putString(item, DCM_InstanceCreationTime, study.time);

    putString(item, DCM_PatientName, study.patient.name);
    putString(item, DCM_PatientID, study.patient.id);
    putString(item, DCM_PatientBirthDate, study.patient.birthDate);
    putString(item, DCM_PatientSex, study.patient.sex);

    putString(item, DCM_StudyInstanceUID, studyUid(study.number));
    putString(item, DCM_StudyDate, study.date);
    putString(item, DCM_StudyTime, study.time);
    putString(item, DCM_ReferringPhysicianName, "KORVA^REFERRER");
    putString(item, DCM_StudyID, study.id);
    putString(item, DCM_AccessionNumber, study.accessionNumber);
    putString(item, DCM_StudyDescription, study.description);

    putString(item, DCM_Modality, series.modality);
    putString(item, DCM_SeriesInstanceUID, seriesUid(study.number, series.number));
    putString(item, DCM_SeriesNumber, std::to_string(series.number));
    putString(item, DCM_SeriesDate, study.date);
    putString(item, DCM_SeriesTime, study.time);
    putString(item, DCM_SeriesDescription, series.description);
    putString(item, DCM_OperatorsName, "KORVA^OPERATOR");

    // Position Reference Indicator is written with an empty value, present but blank, next to the
    // Frame of Reference UID.
    if (series.hasFrameOfReference) {
        putString(item, DCM_FrameOfReferenceUID, frameOfReferenceUid(study.number));
        putString(item, DCM_PositionReferenceIndicator, "");
    }

    putString(item, DCM_Manufacturer, "Korva");
    putString(item, DCM_InstitutionName, "Korva Test Hospital");
    putString(item, DCM_StationName, "KORVASAMPLE");
    putString(item, DCM_ManufacturerModelName, "korva-sample-study");
    putString(item, DCM_DeviceSerialNumber, "0001");
    putString(item, DCM_SoftwareVersions, "2.33");

    putString(item, DCM_InstanceNumber, number);
    putString(item, DCM_ContentDate, study.date);
    putString(item, DCM_ContentTime, study.time);
    putString(item, DCM_BurnedInAnnotation, "NO");
}

void putPixelFormat(DcmItem& item, const PixelFormat& format) {
    putUint16(item, DCM_SamplesPerPixel, format.samplesPerPixel);
    putString(item, DCM_PhotometricInterpretation, format.photometric);
    putUint16(item, DCM_Rows, format.rows);
    putUint16(item, DCM_Columns, format.columns);
    putUint16(item, DCM_BitsAllocated, format.bitsAllocated);
    putUint16(item, DCM_BitsStored, format.bitsStored);
    // High Bit is always one below Bits Stored, so stored bits sit at the low end of each sample:
    // 12 stored bits give a High Bit of 11.
    putUint16(item, DCM_HighBit, static_cast<std::uint16_t>(format.bitsStored - 1));
    putUint16(item, DCM_PixelRepresentation, format.pixelRepresentation);
    // Planar Configuration is only written for images with more than one sample per pixel.
    if (format.samplesPerPixel > 1)
        putUint16(item, DCM_PlanarConfiguration, format.planarConfiguration);
}

// Byte overload, used for 8-bit pixel data; the toolkit stores it as OB. Nothing here checks the
// length against the rows, columns and samples of the format.
void putPixelData(DcmItem& item, const std::vector<std::uint8_t>& bytes) {
    check(item.putAndInsertUint8Array(DCM_PixelData, bytes.data(),
                                      static_cast<unsigned long>(bytes.size())),
          DCM_PixelData);
}

// Word overload, used for 16-bit data and stored as OW; signed samples must already be packed into
// their two's-complement uint16 form.
void putPixelData(DcmItem& item, const std::vector<std::uint16_t>& words) {
    check(item.putAndInsertUint16Array(DCM_PixelData, words.data(),
                                       static_cast<unsigned long>(words.size())),
          DCM_PixelData);
}

} // namespace korva::samplestudy
