/*
 * Gives every engine association a TCP_NODELAY socket and a connection whose wait for incoming
 * data polls the socket in slices of at most kSlice. Each slice is bounded by the deadline the
 * cancellation gives for the caller's own time-out. The wait ends when data arrives, when poll
 * fails with anything but EINTR, or when that deadline is reached.
 */
#include "queryretrieve/engine/nodelaytransport.h"

#include "queryretrieve/engine/cancellation.h"

#include <algorithm>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

namespace fendra::engine {

namespace {

// The longest a wait goes without looking at the cancellation.
const std::chrono::milliseconds kSlice{50};

} // namespace

DcmTransportConnection* NoDelayTransportLayer::createConnection(DcmNativeSocketType openSocket,
                                                                OFBool useSecureLayer) {
    // A null connection is the layer's refusal.
    if (useSecureLayer)
        return nullptr; // the engine never asks for a secure layer
    const int on = 1;
    setsockopt(openSocket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return new CancellableConnection(openSocket);
}

OFBool CancellableConnection::networkDataAvailable(int timeout) {
    using Clock = Cancellation::Clock;
    // A negative time-out is taken as zero, so the wait polls at most once and does not block.
    const Clock::time_point own = Clock::now() + std::chrono::seconds(timeout < 0 ? 0 : timeout);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            cancellation().waitDeadline(own) - Clock::now());
        pollfd socket{getSocket(), POLLIN, 0};
        // The slice is clamped to the range 0 to 50 ms. For example, with 120 ms left the polls
        // last 50, then 50, then 20 ms; after the last one, left ≤ kSlice ends the wait.
        const int wait = static_cast<int>(
            std::max<std::chrono::milliseconds::rep>(0, std::min(left, kSlice).count()));
        const int ready = poll(&socket, 1, wait);
        if (ready > 0)
            return OFTrue;
        // A poll interrupted by a signal is retried rather than treated as a socket error.
        if (ready < 0 && errno != EINTR)
            return OFFalse;
        if (left <= kSlice)
            return OFFalse;
    }
}

} // namespace fendra::engine
