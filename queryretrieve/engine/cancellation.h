// Stopping the running operation from another thread: the user-interface thread asks, the
// engine's waits for the archive notice it within a fraction of a second, the exchange sends
// C-CANCEL and gives the archive a short grace to end before the association is aborted.
#pragma once

#include <atomic>
#include <chrono>

namespace fendra::engine {

class Cancellation {
public:
    using Clock = std::chrono::steady_clock;
    // How long the archive may take to end its exchange once C-CANCEL went out.
    static constexpr std::chrono::milliseconds kGrace{500};

    // Any thread. Idempotent until the next reset.
    void request();
    // Before an operation is handed to the thread that runs it.
    void reset();
    bool requested() const { return requested_.load(); }
    // The exchange marks that its C-CANCEL went out; waits then end at the grace deadline.
    void markCancelSent() { cancelSent_.store(true); }
    bool cancelSent() const { return cancelSent_.load(); }
    // True once the grace after the request has run out.
    bool graceOver() const;
    // Until when a wait for the archive may go on, given its own time-out.
    Clock::time_point waitDeadline(Clock::time_point ownDeadline) const;
    // Marks the wait for the next response command, the one point of an exchange where a
    // request not yet answered by C-CANCEL ends the wait at once: a data set half read must
    // not be cut off, it only gets the grace.
    void setWaitingForCommand(bool waiting) { waitingForCommand_.store(waiting); }

private:
    std::atomic<bool> requested_{false};
    std::atomic<bool> cancelSent_{false};
    std::atomic<bool> waitingForCommand_{false};
    std::atomic<Clock::rep> requestedAt_{0};
};

// The one running operation's cancellation (operations run one at a time in a process).
Cancellation& cancellation();

} // namespace fendra::engine
