// The image library's diagnostic stream: one message per line on standard output, flushed at
// once so that the program's session log holds it even if the process dies next.
#pragma once

#include <string_view>

namespace gravon {

void diagnostic(std::string_view message);

} // namespace gravon
