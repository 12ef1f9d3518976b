/*
 * Parses the tray program's switches out of one command-line string, and rebuilds such a string
 * from separate arguments, quoting those with blanks so the parser finds the quotes again.
 */
#include "traycommandline.h"

#include <cctype>

namespace nimbre {

TrayCommandLine parseTrayCommandLine(const std::string& line) {
    TrayCommandLine result;
    size_t at = 0;
    while ((at = line.find('/', at)) != std::string::npos) {
        // A slash not followed by a letter, as at the end of the line or in "a/1", is stepped
        // over.
        if (at + 1 >= line.size() || !std::isalpha(static_cast<unsigned char>(line[at + 1]))) {
            ++at;
            continue;
        }
        const char letter =
            static_cast<char>(std::toupper(static_cast<unsigned char>(line[at + 1])));
        at += 2;
        if (letter == 'M') {
            result.directoryLocked = true;
        } else if (letter == 'O') {
            while (at < line.size() && line[at] == ' ')
                ++at;
            const bool quoted = at < line.size() && line[at] == '"';
            if (quoted)
                ++at;
            // An unquoted value ends at the next blank and a quoted one at the closing quote,
            // which is then stepped over. For /O "my dir" /M this gives "my dir", and scanning
            // resumes before /M.
            size_t end = line.find(quoted ? '"' : ' ', at);
            std::string directory = line.substr(at, end == std::string::npos ? end : end - at);
            if (quoted && end != std::string::npos)
                ++end;
            // An empty value would send every file into the working directory.
            if (!directory.empty())
                result.directory = directory;
            result.directoryLocked = true;
            at = end == std::string::npos ? line.size() : end;
        }
    }
    return result;
}

std::string joinCommandLine(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& arg : args) {
        if (!line.empty())
            line += ' ';
        line += arg.find(' ') == std::string::npos ? arg : '"' + arg + '"';
    }
    return line;
}

} // namespace nimbre
