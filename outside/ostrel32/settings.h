// Process-wide switches of the network client: debug and verbose diagnostics and the network
// time-out. The viewer sets them from its options; every exchange reads them when it starts.
#pragma once

namespace korva::ostrel {

inline constexpr int defaultTimeoutSeconds = 30;

void setDebug(bool on);
void setVerbose(bool on);
// Values below 1 restore the default.
void setTimeoutSeconds(int seconds);

bool debugEnabled();
bool verboseEnabled(); // also true when debug is on: debug output includes the verbose lines
int timeoutSeconds();

} // namespace korva::ostrel
