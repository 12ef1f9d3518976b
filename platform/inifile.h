// Initialisation files in the Windows form ("[Section]" lines, "Key=Value" lines), read and
// written one key at a time as by GetPrivateProfileString and WritePrivateProfileString.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Copies the value of `key` in `section` (names compared without regard to case), or
// `defaultValue` when the file, section or key is missing, into `buffer` of `size` bytes,
// cut to size - 1 characters and zero-terminated. Returns the number of characters copied.
std::size_t getPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, char* buffer, std::size_t size,
                                    const std::string& path);
// Sets `key` in `section` to `value`, creating the file, the section or the key when missing
// and keeping every other line. False when the file cannot be read or written.
bool writePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& path);

} // namespace platform
