// The provider without any window: stored settings with the command line's overrides, log on
// standard output, polled every 500 ms until SIGINT or SIGTERM.
#pragma once

#include "headlessoptions.h"

namespace nimbre {

// Returns the process exit status.
int runHeadlessProvider(const HeadlessOptions& options);

} // namespace nimbre
