/*
 * Reads and writes the window presets file, one preset per line as modality, name, width and level
 * separated by tabs. readPresetsFile feeds each line through parseLine, which uses LineReader, and
 * drops any line that fails. writePresetsFile cleans modality and name with fieldText and replaces
 * the whole file at once. loadPresetsFile and savePresetsFile run these on the data-directory path
 * against the shared list that windowPresets returns. A missing file gives the built-in list; one
 * that cannot be opened gives the Default preset alone.
 */
#include "viewer/browsers/windowpresets.h"

#include "platform/programdir.h"
#include "viewer/core/appsettings.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

namespace tavion {
namespace {

// The six characters that C's isspace accepts in the default locale.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Reads one line the way the format "%[^\t]\t%[^\t]\t%ld %ld" does: each tab of the format
// takes any white space, so a space between the two numbers reads like the written tab.
class LineReader {
public:
    // Keeps a reference, so the line must outlive the reader; parseLine's argument does.
    explicit LineReader(const QByteArray& line) : line_(line) {}

    // One or more characters up to the next tab.
    std::optional<QByteArray> field()
    {
        const qsizetype end = line_.indexOf('\t', pos_);
        const qsizetype stop = end < 0 ? line_.size() : end;
        // An empty field, as when a tab or the line's end comes first, fails the line. The tab
        // itself is not consumed here and is skipped later as white space.
        if (stop == pos_)
            return std::nullopt;
        QByteArray text = line_.mid(pos_, stop - pos_);
        pos_ = stop;
        return text;
    }

    void skipSpace()
    {
        while (pos_ < line_.size() && isSpace(line_[pos_]))
            ++pos_;
    }

    // A decimal integer, held to the range of int.
    std::optional<int> number()
    {
        skipSpace();
        const char* begin = line_.constData() + pos_;
        const char* end = line_.constData() + line_.size();
        // from_chars takes no leading plus sign, so it is skipped here.
        if (begin != end && *begin == '+')
            ++begin;
        long long value = 0;
        const auto [next, error] = std::from_chars(begin, end, value);
        if (next == begin)
            return std::nullopt;
        pos_ = next - line_.constData();
        // When the value is out of range, from_chars leaves value alone but still moves past the
        // digits. The sign then picks the bound, so "3000000000" reads as 2147483647.
        if (error == std::errc::result_out_of_range)
            value = *begin == '-' ? std::numeric_limits<int>::min()
                                  : std::numeric_limits<int>::max();
        return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
    }

private:
    const QByteArray& line_;
    qsizetype pos_ = 0;
};

std::optional<WindowPreset> parseLine(const QByteArray& line)
{
    LineReader reader(line);
    const auto modality = reader.field();
    if (!modality)
        return std::nullopt;
    // Skips the tab after the modality and any spaces, so a name never starts with white space.
    reader.skipSpace();
    const auto name = reader.field();
    if (!name)
        return std::nullopt;
    const auto width = reader.number();
    // The level is only read after a width. Text after the level, such as \r\n, is ignored.
    const auto level = width ? reader.number() : std::nullopt;
    if (!level)
        return std::nullopt;
    // Over-long fields are cut, not rejected: the tests expect a 14-character modality to be cut
    // to 11.
    return WindowPreset{QString::fromUtf8(*modality).left(kMaxPresetModalityLength),
                        QString::fromUtf8(*name).left(kMaxPresetNameLength), *width, *level};
}

// A tab or line break inside a field would split it on the next reading.
QByteArray fieldText(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    // UTF-8 multibyte sequences never contain these ASCII byte values, so replacing bytes changes
    // no other character.
    for (char& c : bytes)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return bytes;
}

} // namespace

const std::vector<WindowPreset>& builtInPresets()
{
    static const std::vector<WindowPreset> presets = {
        {"*", "Default", 0, 0},          {"CT", "Crane", 100, 35},
        {"CT", "Abdomen", 250, 45},      {"CT", "Pelvis", 300, 45},
        {"CT", "Mediastinum", 440, 45},  {"CT", "Bone", 4000, 500},
        {"CT", "Lung", 2000, -500},      {"MR", "Preset 1", 60, 30},
        {"MR", "Preset 2", 100, 50},     {"MR", "Preset 3", 150, 75},
        {"MR", "Preset 4", 200, 100},    {"MR", "Preset 5", 800, 400},
    };
    return presets;
}

std::vector<WindowPreset>& windowPresets()
{
    static std::vector<WindowPreset> presets;
    return presets;
}

QString presetsFilePath()
{
    return QString::fromStdString(platform::dataDirectory(kProgramName)) +
           QStringLiteral("/Presets.dat");
}

std::vector<WindowPreset> readPresetsFile(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return builtInPresets();
    if (!file.open(QIODevice::ReadOnly))
        return {WindowPreset{"*", "Default", 0, 0}};
    std::vector<WindowPreset> presets;
    while (!file.atEnd()) {
        if (auto preset = parseLine(file.readLine()))
            presets.push_back(*preset);
    }
    return presets;
}

bool writePresetsFile(const QString& path, const std::vector<WindowPreset>& presets)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open or write leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const WindowPreset& preset : presets) {
        const QByteArray line = fieldText(preset.modality) + '\t' + fieldText(preset.name) +
                                '\t' + QByteArray::number(preset.width) + '\t' +
                                QByteArray::number(preset.level) + '\n';
        file.write(line);
    }
    return file.commit();
}

void loadPresetsFile()
{
    windowPresets() = readPresetsFile(presetsFilePath());
}

void savePresetsFile()
{
    writePresetsFile(presetsFilePath(), windowPresets());
}

} // namespace tavion
