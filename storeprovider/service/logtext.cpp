/*
 * Escapes byte by byte. Printable ASCII passes unchanged, and a backslash becomes two, so a peer's
 * literal \x text stays distinct from an escape. Every other byte becomes \x followed by two hex
 * digits, so a tab becomes \x09.
 */
#include "logtext.h"

#include <cstdio>

namespace nimbre {
namespace {

std::string escape(std::string_view text, bool keepLineFeeds) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if ((byte >= 0x20 && byte < 0x7F) || (keepLineFeeds && c == '\n')) {
            out += c;
        } else {
            // Room for four characters and the terminator.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        }
    }
    return out;
}

} // namespace

std::string printable(std::string_view text) {
    return escape(text, false);
}

std::string printableLines(std::string_view text) {
    return escape(text, true);
}

} // namespace nimbre
