// The tray program: one copy per user session with its window, tray icon and session log; a
// second start only hands an "/O" directory over through the settings and ends.
#pragma once

#include <string>
#include <vector>

namespace nimbre {

// Runs the program until it is stopped from its menu; needs a QApplication. `args` are the
// command line arguments after the program name.
int runTrayProvider(const std::vector<std::string>& args);

} // namespace nimbre
