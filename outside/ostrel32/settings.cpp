/*
 * Atomics, so that the viewer's setters and an exchange on another thread read whole values.
 */
#include "settings.h"

#include <atomic>

namespace korva::ostrel {
namespace {
std::atomic<bool> debug{false};
std::atomic<bool> verbose{false};
std::atomic<int> timeout{defaultTimeoutSeconds};
} // namespace

void setDebug(bool on) {
    debug = on;
}
void setVerbose(bool on) {
    verbose = on;
}
void setTimeoutSeconds(int seconds) {
    // 0 or -5 give the default of 30; 1 stays 1.
    timeout = seconds < 1 ? defaultTimeoutSeconds : seconds;
}

bool debugEnabled() {
    return debug;
}
bool verboseEnabled() {
    return verbose || debug;
}
int timeoutSeconds() {
    return timeout;
}

} // namespace korva::ostrel
