/*
 * Holds the mutex across write and flush so concurrent messages never interleave.
 */
#include "stdoutlog.h"

#include <cstdio>

namespace nimbre {

void StdoutLog::write(const std::string& message) {
    std::lock_guard lock(mutex_);
    std::fwrite(message.data(), 1, message.size(), stdout);
    std::fflush(stdout);
}

} // namespace nimbre
