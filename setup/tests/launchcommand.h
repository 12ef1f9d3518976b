// The command that a menu entry (key Exec) or a systemd unit (key ExecStart) starts, read the way
// a desktop reads it, so that tests can start exactly that.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace setup::test {

// The value of `key` in a key file, its escapes (\s \n \t \r \\) undone; empty when absent.
std::string keyValue(const std::string& keyFile, const std::string& key);

// The arguments of a command line as the Exec key quotes them ("..." with \" \` \$ \\ inside),
// with the field codes (%f, %F, %u, ...) dropped and %% kept as %.
std::vector<std::string> commandArguments(const std::string& commandLine);

// An absolute path of the installed system looked up below `root` instead of /.
std::string underRoot(const std::filesystem::path& root, const std::string& path);

} // namespace setup::test
