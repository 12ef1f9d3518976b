// The plain host of the storage service: polls it every 500 ms, and at once when an association
// request waits, until asked to stop. In between it sleeps on the listening socket and the stop
// signal, so an idle provider wakes only at its period.
#pragma once

#include <atomic>

namespace nimbre {

class StoreService;

// Returns once `stopRequested` is true; `stopFd` turns readable when it does (the signal's pipe).
void runHostLoop(StoreService& service, const std::atomic<bool>& stopRequested, int stopFd);

} // namespace nimbre
