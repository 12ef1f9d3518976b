// The file is read and written by QSettings (caching, locking, atomic replacement) in a format
// of our own, so that names with blanks or slashes stay readable: "[Dicom Parameters]",
// "Destination Directory=/data/images".
#include "profile.h"

#include "initext.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QSettings>

namespace platform {
namespace {

constexpr qint64 maximumFileSize = 4 << 20;

// Inside QSettings a key is "section/value"; "/" is its group separator and "\" is treated
// like it on some platforms, so both (and the escape character) are hidden in the parts.
QString toKeyPart(const QString& name) {
    QString part = name;
    part.replace('%', "%25").replace('/', "%2F").replace('\\', "%5C");
    return part;
}

QString fromKeyPart(QString part) {
    return part.replace("%2F", "/").replace("%5C", "\\").replace("%25", "%");
}

QString settingsKey(const QString& section, const QString& value) {
    return toKeyPart(section) + '/' + toKeyPart(value);
}

// On disk a backslash is doubled and a byte that would change the line's meaning (control
// characters, blanks at either end, and "=", "[", "]", ";" in names) is written as \xHH.
std::string escaped(const QString& text, bool isName) {
    std::string bytes = text.toStdString();
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        bool atEnd = i == 0 || i + 1 == bytes.size();
        bool special = c < 0x20 || c == 0x7f || ((c == ' ' || c == '\t') && atEnd) ||
                       (isName && (c == '=' || c == '[' || c == ']' || c == ';'));
        if (c == '\\') {
            out += "\\\\";
        } else if (special) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QString unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
                   hexDigit(text[i + 2]) >= 0 && hexDigit(text[i + 3]) >= 0) {
            out += char(hexDigit(text[i + 2]) * 16 + hexDigit(text[i + 3]));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return QString::fromStdString(out);
}

bool readProfile(QIODevice& device, QSettings::SettingsMap& map) {
    QByteArray bytes = device.read(maximumFileSize + 1);
    if (bytes.size() > maximumFileSize)
        return false;
    std::string_view text(bytes.constData(), std::size_t(bytes.size()));
    QString section;
    bool inSection = false;
    for (std::string_view line : splitIniLines(text)) {
        IniLine parsed = parseIniLine(line);
        if (parsed.kind == IniLine::Section) {
            section = unescaped(parsed.name);
            inSection = !section.isEmpty();
        } else if (parsed.kind == IniLine::Entry && inSection && !parsed.name.empty()) {
            map.insert(settingsKey(section, unescaped(parsed.name)), unescaped(parsed.value));
        }
    }
    return true;
}

bool writeProfile(QIODevice& device, const QSettings::SettingsMap& map) {
    std::string out;
    QString currentSection;
    for (auto entry = map.cbegin(); entry != map.cend(); ++entry) {
        qsizetype slash = entry.key().indexOf('/');
        if (slash < 0)
            continue;
        QString section = fromKeyPart(entry.key().left(slash));
        QString value = fromKeyPart(entry.key().mid(slash + 1));
        if (out.empty() || section != currentSection) {
            if (!out.empty())
                out += '\n';
            out += "[" + escaped(section, true) + "]\n";
            currentSection = section;
        }
        out += escaped(value, true) + "=" + escaped(entry.value().toString(), false) + "\n";
    }
    return device.write(out.data(), qint64(out.size())) == qint64(out.size());
}

QSettings::Format profileFormat() {
    static const QSettings::Format format =
        QSettings::registerFormat("conf", readProfile, writeProfile, Qt::CaseSensitive);
    return format;
}

QString configHome() {
    QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    // Relative values are to be ignored.
    if (home.isEmpty() || QDir::isRelativePath(home))
        home = QDir::homePath() + "/.config";
    return home;
}

} // namespace

Profile::Profile(const QString& program)
    : path_(configHome() + "/Korva/" + program + ".conf"),
      settings_(std::make_unique<QSettings>(path_, profileFormat())) {}

Profile::~Profile() = default;

QString Profile::filePath() const {
    return path_;
}

int Profile::readInt(const QString& section, const QString& value, int defaultValue) const {
    bool ok = false;
    int data = readString(section, value, QString()).trimmed().toInt(&ok);
    return ok ? data : defaultValue;
}

QString Profile::readString(const QString& section, const QString& value,
                            const QString& defaultValue) const {
    if (section.isEmpty() || value.isEmpty())
        return defaultValue;
    // Another program (a second Nimbre32 start) may have rewritten the file meanwhile.
    settings_->sync();
    QVariant data = settings_->value(settingsKey(section, value));
    return data.isValid() ? data.toString() : defaultValue;
}

bool Profile::writeInt(const QString& section, const QString& value, int data) {
    return writeString(section, value, QString::number(data));
}

bool Profile::writeString(const QString& section, const QString& value, const QString& data) {
    if (section.isEmpty() || value.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(path_).absolutePath());
    // QSettings keeps the first error it met for good, so each write gets an object of its
    // own; they all share one in-memory copy of the file.
    QSettings writer(path_, profileFormat());
    writer.setValue(settingsKey(section, value), data);
    writer.sync();
    return writer.status() == QSettings::NoError;
}

} // namespace platform
