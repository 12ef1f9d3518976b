// What one association's code shares with the service: settings, log, toolkit report, the
// listener, and the slot where a worker publishes its socket so program end can abort it.
#pragma once

#include "providerlog.h"
#include "providersettings.h"
#include "toolkitreport.h"

#include <atomic>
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

// Per-association switches copied at its start, so a settings reload cannot change them midway.
struct AssociationSwitches {
    bool verbose;
    bool debug;
};

} // namespace nimbre
