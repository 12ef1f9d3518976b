// The image library's diagnostic stream: each message is one line on standard output, flushed
// at once so that it reaches the program's session log even if the program dies next.
#pragma once

#include <string_view>

namespace gravon {

void diagnostic(std::string_view line);

} // namespace gravon
