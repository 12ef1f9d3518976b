#include "queryretrieve/engine/cancellation.h"

#include <algorithm>

namespace fendra::engine {

void Cancellation::request() {
    if (requested_.load())
        return;
    requestedAt_.store(Clock::now().time_since_epoch().count());
    requested_.store(true);
}

void Cancellation::reset() {
    requested_.store(false);
    cancelSent_.store(false);
}

bool Cancellation::graceOver() const {
    return requested() &&
           Clock::now() >= Clock::time_point(Clock::duration(requestedAt_.load())) + kGrace;
}

Cancellation::Clock::time_point Cancellation::waitDeadline(Clock::time_point ownDeadline) const {
    if (!requested())
        return ownDeadline;
    // Before C-CANCEL is out, a wait for a command ends at once so that the exchange can send it.
    if (!cancelSent() && waitingForCommand_.load())
        return Clock::now();
    return std::min(ownDeadline, Clock::time_point(Clock::duration(requestedAt_.load())) + kGrace);
}

Cancellation& cancellation() {
    static Cancellation instance;
    return instance;
}

} // namespace fendra::engine
