#include "headlessprovider.h"

#include "hostloop.h"
#include "platformprofile.h"
#include "stdoutlog.h"
#include "storeservice.h"

#include <atomic>
#include <csignal>
#include <cstdio>

namespace nimbre {
namespace {

std::atomic<bool> stopRequested{false};

void requestStop(int) {
    stopRequested = true;
}

// Running associations get this long to end by themselves at shutdown.
constexpr auto kShutdownGrace = std::chrono::seconds(10);

} // namespace

int runHeadlessProvider(const HeadlessOptions& options) {
    ProviderSettings settings = readStoredSettings();
    applyOverrides(options, settings);
    StdoutLog log;
    StoreService service(settings, log, {}, [&] {
        settings = readStoredSettings();
        applyOverrides(options, settings);
    });

    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    if (!StoreService::dataDictionaryLoaded())
        log.write("Warning: no data dictionary loaded\n");
    if (!service.start()) {
        std::fprintf(stderr, "Nimbre32: cannot listen on port %d\n", settings.PortNumber);
        return 1;
    }
    service.applyDebugSwitches();
    runHostLoop(service, stopRequested);
    service.shutdown(kShutdownGrace);
    return 0;
}

} // namespace nimbre
