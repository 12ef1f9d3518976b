// Writes DICOMDIR files record by record, for tests and benchmarks: the records' offsets are
// computed from the layout, and a test may replace any of them (or leave them out) to build the
// damaged and hostile directories that media in the field hold.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavion::test {

struct RecordValue {
    std::uint16_t group;
    std::uint16_t element;
    std::string vr; // a text VR ("PN", "UI", "CS", ...)
    std::string value;
};

struct DicomDirRecord {
    std::string type; // Directory Record Type: "PATIENT", "STUDY", "SERIES", "IMAGE"
    std::vector<RecordValue> values;
    std::vector<DicomDirRecord> children;
    // Written instead of the offsets of the layout when set.
    std::optional<std::uint32_t> next;
    std::optional<std::uint32_t> lower;
    // Neither (0004,1400) nor (0004,1420) is written.
    bool withoutOffsets = false;
};

// The file offset of every record's item, patients first and each record followed by its
// children (the order in which they are written).
std::vector<std::uint32_t> dicomDirRecordOffsets(const std::vector<DicomDirRecord>& patients);

// Writes an Explicit VR Little Endian DICOMDIR; `rootFirst` replaces the offset of the first
// patient. False when the file cannot be written.
bool writeDicomDir(const std::filesystem::path& path, const std::vector<DicomDirRecord>& patients,
                   std::optional<std::uint32_t> rootFirst = std::nullopt);

} // namespace tavion::test
