// Diagnostic lines of the network client: verbose and debug lines go to standard output (the
// viewer's session log), failures always go to standard error. Each line is written whole.
#pragma once

#include <string_view>

namespace korva::ostrel {

void logVerbose(std::string_view text);
void logDebug(std::string_view text);
void logError(std::string_view text);

} // namespace korva::ostrel
