/*
 * Maps an installed name to its compressed source name: "a.so" gives "a.s_", while "prog" and
 * "name." get "_" appended.
 */
#include "setup/distributiontable.h"

namespace setup {

std::string sourceName(std::string_view installedName) {
    std::string name(installedName);
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 == name.size())
        return name + "_";
    name.back() = '_';
    return name;
}

} // namespace setup
