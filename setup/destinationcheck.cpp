/*
 * Gives the default destination, checks the one the user types and normalizes it.
 */
#include "setup/destinationcheck.h"

#include "setup/setuptexts.h"

#include <cstdlib>

namespace setup {

std::string defaultDestination() {
    // An empty HOME counts as none.
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/Tavion";
}

std::string destinationError(const std::string& text) {
    if (text.empty())
        return text::kNoDestination;
    if (text.front() != '/')
        return text::kNotAbsolute;
    return {};
}

std::string normalizedDestination(const std::string& text) {
    std::string directory = text;
    // Trailing slashes go one by one, but never the last character: "/opt/x//" becomes "/opt/x",
    // and "///" becomes "/".
    while (directory.size() > 1 && directory.back() == '/')
        directory.pop_back();
    return directory;
}

} // namespace setup
