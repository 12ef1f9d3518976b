// How both hosts end: SIGINT and SIGTERM (the end of the user session) ask the program to stop,
// and running associations then get the same grace before they are aborted.
#pragma once

#include <atomic>
#include <chrono>

namespace nimbre {

class StoreService;

// Installs the handlers of SIGINT and SIGTERM; afterwards terminationRequested() turns true on
// either, and terminationSignalFd() becomes readable (for an event loop to watch).
void watchTerminationSignals();
const std::atomic<bool>& terminationRequested();
int terminationSignalFd();

// Program end of the service: the listener closes, running associations finish within the
// grace or are aborted.
void endService(StoreService& service);

} // namespace nimbre
