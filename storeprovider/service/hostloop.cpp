#include "hostloop.h"

#include "storeservice.h"

#include <chrono>

namespace nimbre {

void runHostLoop(StoreService& service, const std::atomic<bool>& stopRequested, int stopFd) {
    using clock = std::chrono::steady_clock;
    constexpr auto period = std::chrono::milliseconds(500);
    auto next = clock::now() + period;
    while (!stopRequested) {
        const auto now = clock::now();
        if (now < next) {
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now);
            // A waiting request is served now: half a period per association would cost a
            // sender more than the transfer of a series. The stop signal ends the wait.
            if (!service.waitForRequest(wait, stopFd))
                continue;
        }
        service.pollTick();
        // A started worker restarts the period as well: it counts from the end of this tick.
        next = clock::now() + period;
    }
}

} // namespace nimbre
