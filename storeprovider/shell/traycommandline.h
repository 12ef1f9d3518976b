// The tray program's command line: "/M" locks the destination directory in the options
// dialog, "/O <directory>" (double quotes keep blanks) hands a new one over and locks it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace nimbre {

struct TrayCommandLine {
    bool directoryLocked = false;
    std::optional<std::string> directory;
};

// Scans a command line as one text: "/" followed by a letter, repeatedly; other letters are
// ignored. With several "/O" the last directory wins; an empty one is none.
TrayCommandLine parseTrayCommandLine(const std::string& commandLine);
// The program's arguments as one command line, each argument holding a blank in double quotes
// (the shell has already taken the user's quotes away).
std::string joinCommandLine(const std::vector<std::string>& args);

} // namespace nimbre
