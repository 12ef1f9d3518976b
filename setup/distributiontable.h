// The ten files the installer expands into the destination directory, in copy order: each
// compressed source in the setup directory and the name it is installed under.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace setup {

struct DistributionFile {
    std::string_view installedName;
    std::string_view description;
    bool program = false; // installed executable: the compressed form keeps no permissions
};

inline constexpr std::array<DistributionFile, 10> kDistributionFiles{{
    {"tavion32", "viewer program", true},
    {"tavion32.html", "viewer help"},
    {"libmorvel32.so", "data-set access library"},
    {"libgravon32.so", "image library"},
    {"libkorvaplatform.so", "platform layer the programs and libraries stand on"},
    {"libostrel32.so", "network client library"},
    {"libfendra32.so", "query/retrieve library"},
    {"libcalder32.so", "acquisition library"},
    {"nimbre32", "store provider program", true},
    {"nimbre32.html", "store provider help"},
}};

// The compressed file's name: the installed name with the last character of its extension
// replaced by "_", or "_" appended when the name has no extension.
std::string sourceName(std::string_view installedName);

} // namespace setup
