/*
 * Finds the running executable through the /proc/self/exe link and picks a directory for the
 * program's files. The executable's directory is used when it exists and is writable; otherwise a
 * per-user folder under the XDG data home is made on demand. The one-argument dataDirectory passes
 * programDirectory into the two-argument form.
 */
#include "programdir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace platform {
namespace {

std::string dataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are to be ignored.
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    // An unset or empty HOME falls back to ".", giving "./.local/share".
    return std::string(home && home[0] ? home : ".") + "/.local/share";
}

} // namespace

std::string programFilePath() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

std::string programDirectory() {
    std::string path = programFilePath();
    std::size_t slash = path.rfind('/');
    // An unreadable link gives an empty path, which has no slash and ends here as ".".
    if (slash == std::string::npos)
        return ".";
    // For example, "/usr/bin/tavion" gives "/usr/bin", while "/tavion" has its slash at index 0
    // and gives "/" rather than an empty string.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string dataDirectory(const std::string& program, const std::string& preferred) {
    std::error_code error;
    if (!preferred.empty() && std::filesystem::is_directory(preferred, error) &&
        access(preferred.c_str(), W_OK) == 0)
        return preferred;
    std::string directory = dataHome() + "/Korva/" + program;
    // When it cannot be made, the files opened inside it fail as they would anywhere else.
    std::filesystem::create_directories(directory, error);
    return directory;
}

std::string dataDirectory(const std::string& program) {
    return dataDirectory(program, programDirectory());
}

} // namespace platform
