/*
 * Writes the installer's freedesktop menu entries. programsFolder locates the user's applications
 * folder, and createShortcuts makes a fixed group folder inside it and writes one file per row of
 * kShortcuts, each built by entryText from the row and the install directory. Paths are quoted for
 * the Exec command line by execArgument, then escaped again by escapedValue for the key file.
 * Every failure is passed to the caller's report callback, and the remaining entries are still
 * attempted.
 */
#include "setup/shortcuts.h"

#include "setup/setuptexts.h"

#include <QString>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace setup {
namespace {

struct Shortcut {
    const char* fileName;
    const char* name;
    const char* target;
    // When this is set, Exec hands the file to xdg-open and Categories is Documentation; otherwise
    // Exec runs the target directly.
    bool help; // opened by the desktop's browser
};

constexpr Shortcut kShortcuts[] = {
    {"Tavion.desktop", "Tavion", "tavion32", false},
    {"Tavion Online Help.desktop", "Tavion Online Help", "tavion32.html", true},
    {"Nimbre.desktop", "Nimbre", "nimbre32", false},
    {"Nimbre32 Online Help.desktop", "Nimbre32 Online Help", "nimbre32.html", true},
};

// Backslashes are escaped once for the Exec quoting and once more for the entry's string value.
std::string escapedValue(const std::string& value) {
    // Worked example: execArgument turns /a b\c into "/a b\\c", and this function doubles that
    // backslash again to "/a b\\\\c". keyValue and then commandArguments each undo one level.
    std::string escaped;
    for (char c : value) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else
            escaped += c;
    }
    return escaped;
}

std::string entryText(const Shortcut& shortcut, const std::string& destination) {
    // An installation in the root directory would otherwise produce "//target"; the special case
    // yields "/target".
    std::string path = (destination == "/" ? "" : destination) + "/" + shortcut.target;
    // For help entries the command is two arguments, xdg-open followed by the quoted page path.
    std::string exec = shortcut.help ? "xdg-open " + execArgument(path) : execArgument(path);
    std::string text = "[Desktop Entry]\nType=Application\n";
    text += "Name=" + std::string(shortcut.name) + "\n";
    text += "Comment=" + escapedValue(QString(text::kShortcutTo).arg(QString::fromStdString(path)).toStdString()) + "\n";
    text += "Exec=" + escapedValue(exec) + "\n";
    text += "Path=" + escapedValue(destination) + "\n";
    text += "Terminal=false\n";
    text += std::string("Categories=") + (shortcut.help ? "Documentation;" : "Graphics;MedicalSoftware;") + "\n";
    return text;
}

} // namespace

std::string programsFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // Only absolute values are used: an empty or relative XDG_DATA_HOME falls back to HOME, and
    // when HOME is also unusable the result is empty.
    if (dataHome && *dataHome == '/')
        return std::string(dataHome) + "/applications";
    const char* home = std::getenv("HOME");
    if (home && *home == '/')
        return std::string(home) + "/.local/share/applications";
    return {};
}

std::string execArgument(const std::string& argument) {
    static const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
    if (argument.find_first_of(reserved) == std::string::npos)
        return argument;
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

bool createShortcuts(const std::string& destination,
                     const std::function<void(const std::string&)>& report) {
    std::string folder = programsFolder();
    if (folder.empty()) {
        report(text::kNoProgramsFolder);
        return false;
    }
    std::filesystem::path group = std::filesystem::path(folder) / "Korva";
    std::error_code error;
    std::filesystem::create_directories(group, error);
    // The is_directory check catches a group path that exists as a plain file.
    if (error || !std::filesystem::is_directory(group)) {
        report(text::kNoGroup);
        return false;
    }
    bool all = true;
    for (const Shortcut& shortcut : kShortcuts) {
        std::string content = entryText(shortcut, destination);
        // trunc replaces entries left by an earlier installation, and binary writes each "\n"
        // exactly as given.
        std::ofstream out(group / shortcut.fileName, std::ios::binary | std::ios::trunc);
        // A failed open, write or flush each count as a failed entry. The failure is reported and
        // all becomes false, but the loop still writes the remaining entries.
        if (!(out << content) || !out.flush()) {
            report(text::kSaveFailed);
            all = false;
        }
    }
    return all;
}

} // namespace setup
