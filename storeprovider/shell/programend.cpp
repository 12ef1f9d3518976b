#include "programend.h"

#include "storeservice.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace nimbre {
namespace {

// Running associations get this long to end by themselves when the program ends.
constexpr auto kShutdownGrace = std::chrono::seconds(10);

std::atomic<bool> stopRequested{false};
int signalPipe[2] = {-1, -1};

void requestStop(int) {
    stopRequested = true;
    const char byte = 1;
    // A full pipe already wakes its reader; nothing else may happen in a handler.
    [[maybe_unused]] const ssize_t ignored = ::write(signalPipe[1], &byte, 1);
}

} // namespace

void watchTerminationSignals() {
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        signalPipe[0] = signalPipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

const std::atomic<bool>& terminationRequested() {
    return stopRequested;
}

int terminationSignalFd() {
    return signalPipe[0];
}

void endService(StoreService& service) {
    service.shutdown(kShutdownGrace);
}

} // namespace nimbre
