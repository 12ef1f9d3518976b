// Peer-supplied text on its way into the log: control bytes and bytes outside ASCII are shown
// as \xHH escapes, so no peer can end a line, start a forged one or garble the terminal.
#pragma once

#include <string>
#include <string_view>

namespace nimbre {

// Every byte outside printable ASCII escaped, backslashes doubled.
std::string printable(std::string_view text);
// The same for a multi-line listing of the toolkit's, whose own line feeds stay.
std::string printableLines(std::string_view text);

} // namespace nimbre
