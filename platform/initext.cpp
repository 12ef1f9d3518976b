/*
 * Cuts text into lines and classifies each as a section header, a key/value entry or anything
 * else. Every name and value returned is a view into the caller's text, so that text must outlive
 * the results.
 */
#include "initext.h"

#include <algorithm>

namespace platform {
namespace {

// Only spaces and tabs count as blanks; a line made only of them yields an empty view.
std::string_view trimmed(std::string_view text) {
    const char* blanks = " \t";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// Only ASCII letters are folded, so any other byte, including each byte of a UTF-8 sequence, must
// match exactly.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

// Examples: "  [ Paths ] ;x" gives Section "Paths" and ignores the text after the first "]"; "a =
// b = c" gives name "a" and value "b = c"; "=v" gives an Entry with an empty name; "[abc" with no
// "]" is Other.
IniLine parseIniLine(std::string_view line) {
    std::string_view text = trimmed(line);
    if (text.empty() || text.front() == ';')
        return {};
    if (text.front() == '[') {
        std::size_t close = text.find(']');
        if (close == std::string_view::npos)
            return {};
        return {IniLine::Section, trimmed(text.substr(1, close - 1)), {}};
    }
    std::size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return {};
    return {IniLine::Entry, trimmed(text.substr(0, equals)), trimmed(text.substr(equals + 1))};
}

std::vector<std::string_view> splitIniLines(std::string_view text) {
    std::vector<std::string_view> lines;
    // Empty text gives no lines, and a trailing "\n" adds no empty last line: "a\n\nb\n" gives
    // "a", "", "b".
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

} // namespace platform
