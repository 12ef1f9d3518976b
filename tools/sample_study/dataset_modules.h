// The modules every sample object shares (patient, study, series, equipment, general image,
// SOP common) and small checked setters, so each image builder only adds what is its own.
#pragma once

#include <dcmtk/dcmdata/dcitem.h>

#include <cstdint>
#include <string>
#include <vector>

namespace korva::samplestudy {

struct Patient {
    std::string name; // always an invented "KORVA^..." name
    std::string id;
    std::string birthDate;
    std::string sex;
};

struct Study {
    int number; // selects the study's UIDs
    std::string id;
    std::string date;
    std::string time;
    std::string description;
    std::string accessionNumber;
    Patient patient;
};

struct Series {
    int number;
    std::string modality;
    std::string description;
    std::string sopClassUid;
    bool hasFrameOfReference; // CT and MR slices sit in the study's patient coordinate system
};

struct PixelFormat {
    std::uint16_t rows;
    std::uint16_t columns;
    std::uint16_t samplesPerPixel;
    std::string photometric;
    std::uint16_t bitsAllocated;
    std::uint16_t bitsStored;
    std::uint16_t pixelRepresentation; // 1: two's complement
    std::uint16_t planarConfiguration; // written only for colour images
};

// Setters that stop the generator (std::runtime_error) when the toolkit refuses a value.
void putString(DcmItem& item, const DcmTagKey& tag, const std::string& value);
void putUint16(DcmItem& item, const DcmTagKey& tag, std::uint16_t value);
// Elements whose dictionary VR depends on Pixel Representation (US or SS) get it spelt out.
void putUint16s(DcmItem& item, const DcmTagKey& tag, const std::vector<std::uint16_t>& values);
void putSint16(DcmItem& item, const DcmTagKey& tag, std::int16_t value);

// The value of a string element, empty when absent.
std::string stringValue(const DcmItem& item, const DcmTagKey& tag);
// The value of an IS element; std::runtime_error when absent or not a number.
int integerValue(const DcmItem& item, const DcmTagKey& tag);

// A DS value: at most six significant digits, so it always fits the 16 characters of the VR.
std::string decimalString(double value);

// Patient, General Study, General Series, Frame of Reference (when the series has one),
// General Equipment, General Image and SOP Common of instance `instance`.
void putCommonModules(DcmItem& item, const Study& study, const Series& series, int instance);

void putPixelFormat(DcmItem& item, const PixelFormat& format);
void putPixelData(DcmItem& item, const std::vector<std::uint8_t>& bytes);
void putPixelData(DcmItem& item, const std::vector<std::uint16_t>& words);

} // namespace korva::samplestudy
