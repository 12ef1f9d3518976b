#include "hostloop.h"

#include "storeservice.h"

#include <chrono>
#include <thread>

namespace nimbre {

void runHostLoop(StoreService& service, const std::atomic<bool>& stopRequested) {
    using clock = std::chrono::steady_clock;
    constexpr auto period = std::chrono::milliseconds(500);
    constexpr auto slice = std::chrono::milliseconds(25);
    auto next = clock::now() + period;
    while (!stopRequested) {
        if (clock::now() < next) {
            std::this_thread::sleep_for(std::min<clock::duration>(slice, next - clock::now()));
            continue;
        }
        service.pollTick();
        // A started worker restarts the period as well: it counts from the end of this tick.
        next = clock::now() + period;
    }
}

} // namespace nimbre
