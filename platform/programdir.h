// Where the running program lives and where it may keep its files (logs, presets): the program
// directory when writable, else the per-user data directory.
#pragma once

#include <string>

namespace platform {

// The running executable's full path (/proc/self/exe), empty if it cannot be read.
std::string programFilePath();
// The executable's directory without a trailing "/"; "." when the path has no "/".
std::string programDirectory();
// `preferred` when it is a writable directory, else $XDG_DATA_HOME/Korva/<program>
// (default ~/.local/share), created on demand. No trailing "/".
std::string dataDirectory(const std::string& program, const std::string& preferred);
// dataDirectory(program, programDirectory()).
std::string dataDirectory(const std::string& program);

} // namespace platform
