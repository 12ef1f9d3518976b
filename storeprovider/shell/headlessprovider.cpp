/*
 * Runs the provider without a window until SIGINT or SIGTERM. Returns 1 when the listener cannot
 * start and 0 after an orderly end; main uses 2 for a bad command line.
 */
#include "headlessprovider.h"

#include "hostloop.h"
#include "platformprofile.h"
#include "programend.h"
#include "stdoutlog.h"
#include "storeservice.h"

#include <cstdio>

namespace nimbre {

int runHeadlessProvider(const HeadlessOptions& options) {
    ProviderSettings settings = readStoredSettings();
    applyOverrides(options, settings);
    StdoutLog log;
    // On each reload the stored settings are read again and the command-line overrides are laid
    // over them, so the overrides hold for the whole run.
    StoreService service(settings, log, {}, [&] {
        settings = readStoredSettings();
        applyOverrides(options, settings);
    });
    watchTerminationSignals();

    if (!StoreService::dataDictionaryLoaded())
        log.write("Warning: no data dictionary loaded\n");
    if (!service.start()) {
        std::fprintf(stderr, "Nimbre32: cannot listen on port %d\n", settings.PortNumber);
        return 1;
    }
    service.applyDebugSwitches();
    // The host loop returns once termination is requested, and only then does endService give
    // running associations their grace.
    runHostLoop(service, terminationRequested(), terminationSignalFd());
    endService(service);
    return 0;
}

} // namespace nimbre
