/*
 * Writes each message with a newline to standard output and flushes at once.
 */
#include "diagnostic.h"

#include <cstdio>

namespace gravon {

void diagnostic(std::string_view message) {
    std::fwrite(message.data(), 1, message.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace gravon
