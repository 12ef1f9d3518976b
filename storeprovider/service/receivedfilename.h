// Names of received files: "<prefix>.<SOP Instance UID>" and where it goes in the destination.
// Received UIDs are untrusted, so only well-formed ones may become part of a path.
#pragma once

#include <string>
#include <string_view>

namespace nimbre {

// A DICOM UID: 1 to 64 characters, components of digits separated by single dots.
bool isSafeUid(std::string_view uid);
std::string receivedBaseName(std::string_view prefix, std::string_view sopInstanceUid);
// "<dir>/<base>.dcm", or the bare base name (current directory) when `dir` is empty.
std::string receivedFilePath(const std::string& destinationDirectory, const std::string& baseName);

} // namespace nimbre
