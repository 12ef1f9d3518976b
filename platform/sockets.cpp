/*
 * Only the signal disposition changes, so calling this more than once has no further effect.
 */
#include "sockets.h"

#include <csignal>

namespace platform {

bool startSockets() {
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}

} // namespace platform
