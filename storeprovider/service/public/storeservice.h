// The storage service: listens for DICOM associations, serves each on a worker thread and
// writes every received object into the destination directory. Driven by the host's poll.
#pragma once

#include "providerlog.h"
#include "providersettings.h"

#include <chrono>
#include <functional>
#include <memory>

namespace nimbre {

class StoreService {
public:
    using ActivityCallback = std::function<void(ProviderActivity)>;
    using ReloadSettings = std::function<void()>;

    // `settings` is owned by the host; `reloadSettings` refreshes it from persistent storage.
    StoreService(ProviderSettings& settings, ProviderLog& log, ActivityCallback onActivity,
                 ReloadSettings reloadSettings);
    ~StoreService();
    StoreService(const StoreService&) = delete;
    StoreService& operator=(const StoreService&) = delete;

    bool start();
    void stop();
    // One poll of the listener; true when a worker was started (the host restarts its period).
    bool pollTick();
    // Waits up to `timeout` for an association request that no started worker is about to
    // take; true when one waits, so a host may poll at once instead of at its next period.
    // A readable `wakeFd` (a host's stop signal) ends the wait early.
    bool waitForRequest(std::chrono::milliseconds timeout, int wakeFd = -1);
    // The listening socket (-1 while not listening), readable while a request waits, for a host
    // whose event loop watches it instead of waiting; a new one after every start.
    int listenerSocket() const;
    void setReconfiguring(bool reconfiguring);
    int activeAssociations() const;
    bool listening() const;
    void applyDebugSwitches();
    void setConditionReporting();
    // Program end: closes the listener once every started worker holds its connection, lets
    // running associations finish for up to `grace`, aborts the rest and waits for every worker.
    void shutdown(std::chrono::milliseconds grace);

    static bool dataDictionaryLoaded();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace nimbre
