// The installer's shortcuts: freedesktop menu entries in $XDG_DATA_HOME/applications/Korva/ for
// the viewer, the store provider and their help pages.
#pragma once

#include <functional>
#include <string>

namespace setup {

// The user's folder of menu entries ($XDG_DATA_HOME/applications, default
// ~/.local/share/applications); empty when neither variable gives one.
std::string programsFolder();

// Writes the four entries for an installation in `destination`. Each failure is passed to
// `report` (the message for the user) and the next entry is still tried; true when the group and
// all four entries were written.
bool createShortcuts(const std::string& destination,
                     const std::function<void(const std::string&)>& report);

// One argument of an Exec line, quoted when it needs to be.
std::string execArgument(const std::string& argument);

} // namespace setup
