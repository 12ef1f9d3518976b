// The line grammar shared by initialisation files and the settings files: "[Section]" lines,
// "Key=Value" lines, and everything else (comments, blanks) left alone. Internal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct IniLine {
    enum Kind { Section, Entry, Other };
    Kind kind = Other;
    std::string_view name;  // section name or key, blanks around it removed
    std::string_view value; // entry value, blanks around it removed
};

IniLine parseIniLine(std::string_view line);
// The text cut into lines, without their "\n" or "\r\n".
std::vector<std::string_view> splitIniLines(std::string_view text);
bool equalsIgnoringCase(std::string_view a, std::string_view b);

} // namespace platform
