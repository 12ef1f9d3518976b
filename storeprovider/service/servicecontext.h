// What one association's code shares with the service: settings, log, toolkit report, the
// listener, and the slot where a worker publishes its socket so program end can abort it.
#pragma once

#include "providerlog.h"
#include "providersettings.h"
#include "toolkitreport.h"

#include <atomic>
#include <cstdint>
#include <string>

struct T_ASC_Network;

namespace nimbre {

struct ServiceContext {
    const ProviderSettings& settings;
    ProviderLog& log;
    ToolkitReport& report;
    T_ASC_Network* network;
    // Workers started but not yet holding their connection; a worker counts itself down once
    // it has accepted, or once it finds the request gone.
    std::atomic<int>* pendingAccepts = nullptr;
};

// Per-association switches and bounds copied at its start, so a settings reload cannot change
// them midway.
struct AssociationSwitches {
    bool verbose;
    bool debug;
    int networkTimeout;
    std::uint64_t maxDataSetBytes;
};

inline AssociationSwitches switchesOf(const ProviderSettings& s) {
    return {s.Verbose, s.Debug, s.NetworkTimeout,
            static_cast<std::uint64_t>(s.MaxDataSetMB) * 1024 * 1024};
}

} // namespace nimbre
