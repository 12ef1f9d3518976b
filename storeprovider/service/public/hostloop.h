// The plain host of the storage service: polls it every 500 ms, and at once when an association
// request waits, until asked to stop.
#pragma once

#include <atomic>

namespace nimbre {

class StoreService;

// Returns when `stopRequested` becomes true (checked several times per period).
void runHostLoop(StoreService& service, const std::atomic<bool>& stopRequested);

} // namespace nimbre
