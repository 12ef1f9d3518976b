/*
 * Reduces Photometric Interpretation text to one token and maps that token to a display class. Any
 * token starting with MONOCHROME is grey, RGB and YBR_FULL_422 are RGB, PALETTE is palette, and
 * all others are none.
 */
#include "imagelib/image/photometric.h"

#include <cstring>

namespace gravon {
namespace {

bool isDelimiter(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

std::string photometricToken(const char* text) {
    constexpr std::size_t maxTokenLength = 63;
    const char* begin = text;
    while (*begin && isDelimiter(*begin))
        ++begin;
    const char* end = begin;
    // Tokens longer than 63 characters are cut, so a long value is classified by its first 63
    // characters.
    while (*end && !isDelimiter(*end) && std::size_t(end - begin) < maxTokenLength)
        ++end;
    if (end == begin)
        return "MONOCHROME2";
    return std::string(begin, end);
}

PhotometricClass classifyPhotometric(const char* token) {
    if (std::strncmp(token, "MONOCHROME", 10) == 0)
        return PhotometricClass::Grey;
    if (std::strcmp(token, "RGB") == 0 || std::strcmp(token, "YBR_FULL_422") == 0)
        return PhotometricClass::Rgb;
    if (std::strcmp(token, "PALETTE") == 0)
        return PhotometricClass::Palette;
    return PhotometricClass::None;
}

} // namespace gravon
