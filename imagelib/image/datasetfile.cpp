/*
 * Typed reads from an open data set: each one looks the attribute up by group and element and
 * gives the caller's fallback when it is absent. Text keeps an empty value as an empty string. The
 * numeric reads also treat a zero-length value as absent, so an empty decimal string gives the
 * fallback rather than a parsed zero.
 */
#include "imagelib/image/datasetfile.h"

#include <vector>

namespace gravon {
namespace {

// True only for a found attribute whose value has at least one byte.
bool hasValue(const DCT_Node* node) {
    return node && node->valueLength > 0;
}

} // namespace

std::string DataSetFile::text(std::uint16_t group, std::uint16_t element, std::size_t maxChars,
                              const char* fallback) const {
    const DCT_Node* node = find(group, element);
    if (!node)
        return fallback;
    // The library cuts the text to the buffer, so a long value costs no more than maxChars.
    std::vector<char> value(maxChars + 2, '\0');
    // The buffer holds maxChars + 2 zeroed bytes, and its last byte is kept out of the size
    // passed, so the text stays terminated. For maxChars 64 the buffer is 66 bytes and 65 are
    // offered.
    node->GetValue(value.data(), unsigned(value.size() - 1));
    std::string result(value.data());
    // The offered size lets one character more than maxChars through, so the result is cut back
    // here.
    if (result.size() > maxChars)
        result.resize(maxChars);
    return result;
}

std::uint16_t DataSetFile::unsignedShort(std::uint16_t group, std::uint16_t element,
                                         std::uint16_t fallback) const {
    const DCT_Node* node = find(group, element);
    return hasValue(node) ? node->GetUSValue() : fallback;
}

int DataSetFile::integerString(std::uint16_t group, std::uint16_t element, int fallback) const {
    const DCT_Node* node = find(group, element);
    return hasValue(node) ? node->GetDSIntValue() : fallback;
}

double DataSetFile::decimalString(std::uint16_t group, std::uint16_t element,
                                  double fallback) const {
    const DCT_Node* node = find(group, element);
    return hasValue(node) ? node->GetDSDoubleValue() : fallback;
}

} // namespace gravon
