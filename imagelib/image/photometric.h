// Photometric Interpretation as the image object uses it: the token kept from the attribute's
// text and the display class a frame falls into (grey, RGB, palette or none).
#pragma once

#include <string>

namespace gravon {

enum class PhotometricClass { Grey, Rgb, Palette, None };

// The first whitespace-delimited token of the attribute's text, at most 63 characters;
// "MONOCHROME2" when the text holds no token.
std::string photometricToken(const char* text);

// Classified by the token alone, case-sensitive.
PhotometricClass classifyPhotometric(const char* token);

} // namespace gravon
