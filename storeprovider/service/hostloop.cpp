#include "hostloop.h"

#include "storeservice.h"

#include <algorithm>
#include <chrono>

namespace nimbre {

void runHostLoop(StoreService& service, const std::atomic<bool>& stopRequested) {
    using clock = std::chrono::steady_clock;
    constexpr auto period = std::chrono::milliseconds(500);
    constexpr auto slice = std::chrono::milliseconds(25);
    auto next = clock::now() + period;
    while (!stopRequested) {
        const auto now = clock::now();
        if (now < next) {
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::min<clock::duration>(slice, next - now));
            // A waiting request is served now: half a period per association would cost a
            // sender more than the transfer of a series.
            if (!service.waitForRequest(wait))
                continue;
        }
        service.pollTick();
        // A started worker restarts the period as well: it counts from the end of this tick.
        next = clock::now() + period;
    }
}

} // namespace nimbre
