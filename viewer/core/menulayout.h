// The main window's two menu bars: 128 while no document is open, 129 while one is active.
// Plain data, so the order of every item is one table that the frame builds and tests read.
#pragma once

#include <QString>
#include <vector>

namespace tavion {

struct MenuItem {
    enum class Kind { Command, Separator, Submenu, RecentFiles };
    Kind kind = Kind::Command;
    int command = 0;             // Kind::Command
    QString title;               // Kind::Submenu; for a command, replaces its usual text
    std::vector<MenuItem> items; // Kind::Submenu
};

// The top-level items of menu 128 and 129, each a submenu.
const std::vector<MenuItem>& noDocumentMenu();
const std::vector<MenuItem>& documentMenu();

// Toolbar 128: command numbers in order, 0 for a separator.
const std::vector<int>& toolbarCommands();

} // namespace tavion
