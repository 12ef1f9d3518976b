/*
 * Reads and writes single keys of a section-and-entry text file. getPrivateProfileString reads the
 * whole file, walks its lines with the shared line parser while tracking whether the current
 * section matches, and copies out the first matching value or the default.
 * writePrivateProfileString reads the file (a missing file counts as empty), replaces the matching
 * entry or inserts a new one, and writes every line back through QSaveFile so the old content is
 * replaced in one commit. Both go through readFile and its size cap: for reading, a file over the
 * cap gives the default; for writing, the write is refused.
 */
#include "inifile.h"

#include "initext.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// Initialisation files are small; anything larger is not one of ours and is left alone.
constexpr qint64 maximumFileSize = 1 << 20;

// Missing is kept apart from Failed so that writing can create a missing file but refuses one that
// exists and cannot be read.
enum class ReadResult { Read, Missing, Failed };

ReadResult readFile(const std::string& path, std::string& text) {
    QFile file(QFile::decodeName(path.c_str()));
    if (!file.exists())
        return ReadResult::Missing;
    // The size is checked before reading; reading one byte past the cap afterwards also catches a
    // file that grew after size() was taken.
    if (!file.open(QIODevice::ReadOnly) || file.size() > maximumFileSize)
        return ReadResult::Failed;
    QByteArray bytes = file.read(maximumFileSize + 1);
    if (bytes.size() > maximumFileSize)
        return ReadResult::Failed;
    text.assign(bytes.constData(), std::size_t(bytes.size()));
    return ReadResult::Read;
}

// Only one matching pair of outer quotes is removed: "'abc'" gives abc, a value with mismatched
// quotes at its two ends is kept whole, and a lone quote is kept because the size is under 2.
std::string_view withoutQuotes(std::string_view value) {
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == '"' || value.front() == '\''))
        return value.substr(1, value.size() - 2);
    return value;
}

bool fitsOnOneLine(std::string_view text) {
    return text.find_first_of("\r\n") == std::string_view::npos;
}

} // namespace

// A null buffer or a size of 0 leaves the buffer untouched and returns 0, since there is no room
// even for the terminator.
std::size_t getPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, char* buffer, std::size_t size,
                                    const std::string& path) {
    if (!buffer || size == 0)
        return 0;
    std::string text;
    std::string_view result = defaultValue;
    if (readFile(path, text) == ReadResult::Read) {
        bool inSection = false;
        // Each section line resets inSection, so entries are matched only under the last header
        // seen; entries before any header never match, and the first matching entry wins over
        // later duplicates.
        for (std::string_view line : splitIniLines(text)) {
            IniLine parsed = parseIniLine(line);
            if (parsed.kind == IniLine::Section)
                inSection = equalsIgnoringCase(parsed.name, section);
            else if (parsed.kind == IniLine::Entry && inSection &&
                     equalsIgnoringCase(parsed.name, key)) {
                result = withoutQuotes(parsed.value);
                break;
            }
        }
    }
    // Example: a value of "abcdef" with size 4 copies "abc", stores the terminator at index 3 and
    // returns 3.
    std::size_t copied = std::min(result.size(), size - 1);
    // An empty value may have no storage at all; memcpy wants a valid source even for 0 bytes.
    if (copied > 0)
        std::memcpy(buffer, result.data(), copied);
    buffer[copied] = '\0';
    return copied;
}

bool writePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& path) {
    // Names and values that would break the line form are refused rather than written.
    if (section.empty() || key.empty() || !fitsOnOneLine(section) || !fitsOnOneLine(key) ||
        !fitsOnOneLine(value) || section.find(']') != std::string_view::npos ||
        key.find('=') != std::string_view::npos)
        return false;
    std::string text;
    // A missing file leaves text empty, so the section and entry are appended to nothing and the
    // file is created.
    if (readFile(path, text) == ReadResult::Failed)
        return false;
    // Files written on Windows keep their line ends.
    const char* lineEnd = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    std::vector<std::string> lines;
    for (std::string_view line : splitIniLines(text))
        lines.emplace_back(line);

    std::string entry = std::string(key) + "=" + std::string(value);
    // Only the first section header with a matching name is used; later headers with the same name
    // are left as they are.
    auto sectionLine = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
        IniLine parsed = parseIniLine(line);
        return parsed.kind == IniLine::Section && equalsIgnoringCase(parsed.name, section);
    });
    if (sectionLine == lines.end()) {
        // A blank line separates the new section unless the file is empty or already ends in a
        // blank line.
        if (!lines.empty() && !lines.back().empty())
            lines.emplace_back();
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(entry);
    } else {
        // insertAt follows the last entry of the section, so a new key goes after that entry
        // rather than after trailing comments or blank lines. Example: "[A]", "x=1", "" gets the
        // new key between "x=1" and the blank line.
        auto insertAt = sectionLine + 1;
        bool replaced = false;
        for (auto line = sectionLine + 1; line != lines.end(); ++line) {
            IniLine parsed = parseIniLine(*line);
            if (parsed.kind == IniLine::Section)
                break;
            if (parsed.kind != IniLine::Entry)
                continue;
            // The whole line is rebuilt as key=value with the caller's spelling of the key, so
            // blanks or quotes around the old value are not kept.
            if (equalsIgnoringCase(parsed.name, key)) {
                *line = entry;
                replaced = true;
                break;
            }
            insertAt = line + 1;
        }
        if (!replaced)
            lines.insert(insertAt, entry);
    }

    // Every line gets a line end, so a final line that had none gains one.
    std::string output;
    for (const std::string& line : lines)
        output += line + lineEnd;
    QSaveFile file(QFile::decodeName(path.c_str()));
    // A file beside an image may sit in a directory where only the file itself is writable.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(output.data(), qint64(output.size())) != qint64(output.size())) {
        // Cancelling leaves the existing file as it was.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace platform
