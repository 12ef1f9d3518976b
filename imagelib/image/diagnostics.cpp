/*
 * Writes the line and a newline through stdio, then flushes standard output before returning.
 */
#include "imagelib/image/diagnostics.h"

#include <cstdio>

namespace gravon {

void diagnostic(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace gravon
