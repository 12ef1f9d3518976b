/*
 * Builds received-file names as prefix, dot, instance UID, and places them under the destination
 * directory. The caller must check both UIDs with isSafeUid before the name reaches a path.
 */
#include "receivedfilename.h"

#include <algorithm>

namespace nimbre {

bool isSafeUid(std::string_view uid) {
    // For example "1.2.3" passes, while "", ".1", "1.", "1..2", "../x" and 65 characters all fail.
    if (uid.empty() || uid.size() > 64 || uid.front() == '.' || uid.back() == '.' ||
        uid.find("..") != std::string_view::npos)
        return false;
    return std::all_of(uid.begin(), uid.end(),
                       [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

std::string receivedBaseName(std::string_view prefix, std::string_view sopInstanceUid) {
    std::string name(prefix);
    name += '.';
    name += sopInstanceUid;
    return name;
}

std::string receivedFilePath(const std::string& destinationDirectory, const std::string& baseName) {
    if (destinationDirectory.empty())
        return baseName;
    // Only a non-empty directory adds the ".dcm" suffix; an empty one returns the bare base name.
    return destinationDirectory + "/" + baseName + ".dcm";
}

} // namespace nimbre
