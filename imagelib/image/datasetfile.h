// A data set opened through the data-set access library for the length of one operation, and
// the typed reads the image object makes of it (absent attributes give the caller's default).
#pragma once

#include "contracts/morvel32.h"

#include <cstdint>
#include <string>

namespace gravon {

class DataSetFile {
public:
    DataSetFile(const char* path, unsigned flags) : root_(dcOpenDataSetFile(path, flags)) {}
    ~DataSetFile() { dcCloseDataSet(root_); }
    DataSetFile(const DataSetFile&) = delete;
    DataSetFile& operator=(const DataSetFile&) = delete;

    explicit operator bool() const { return root_ != nullptr; }
    DCT_Node* find(std::uint16_t group, std::uint16_t element) const {
        return root_ ? root_->FindNode(group, element) : nullptr;
    }

    // The attribute's text cut to `maxChars` characters; `fallback` when it is absent.
    std::string text(std::uint16_t group, std::uint16_t element, std::size_t maxChars,
                     const char* fallback = "") const;
    std::uint16_t unsignedShort(std::uint16_t group, std::uint16_t element,
                                std::uint16_t fallback) const;
    // Integer and decimal strings; an empty value counts as absent.
    int integerString(std::uint16_t group, std::uint16_t element, int fallback) const;
    double decimalString(std::uint16_t group, std::uint16_t element, double fallback) const;

private:
    DCT_Node* root_;
};

} // namespace gravon
