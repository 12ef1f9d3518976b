#include "storeservice.h"

#include "acceptwatch.h"
#include "associationsession.h"
#include "servicecontext.h"
#include "toolkitreport.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/dul.h>
#include <dcmtk/oflog/oflog.h>
#include <list>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

namespace nimbre {
namespace {

constexpr int kNetworkTimeoutSeconds = 1000;
constexpr int kIdleRestartPolls = 32;

struct Worker {
    std::thread thread;
    std::atomic<bool> finished{false};
    std::atomic<int> socket{-1};
};

void setLoggerLevel(const char* name, OFLogger::LogLevel level) {
    OFLog::getLogger(name).setLogLevel(level);
}

} // namespace

struct StoreService::Impl {
    ProviderSettings& settings;
    ProviderLog& log;
    ActivityCallback onActivity;
    ReloadSettings reloadSettings;
    ToolkitReport report{log};
    T_ASC_Network* network = nullptr;
    std::atomic<bool> isListening{false};
    std::atomic<int> active{0};
    std::atomic<bool> reconfiguring{false};
    std::atomic<int> pendingAccepts{0};
    int idleTicks = 0;
    std::mutex workersMutex;
    std::list<Worker> workers;

    Impl(ProviderSettings& s, ProviderLog& l, ActivityCallback a, ReloadSettings r)
        : settings(s), log(l), onActivity(std::move(a)), reloadSettings(std::move(r)) {}

    void report_(ProviderActivity activity) {
        if (onActivity)
            onActivity(activity);
    }

    ServiceContext context() { return ServiceContext{settings, log, report, network}; }
    ServiceContext workerContext() {
        return ServiceContext{settings, log, report, network, &pendingAccepts};
    }

    void reapFinishedWorkers() {
        std::lock_guard lock(workersMutex);
        for (auto it = workers.begin(); it != workers.end();) {
            if (it->finished) {
                it->thread.join();
                it = workers.erase(it);
            } else {
                ++it;
            }
        }
    }

    // The counter goes up before the thread exists so the next poll already sees it.
    void startWorker() {
        active.fetch_add(1);
        pendingAccepts.fetch_add(1);
        report_(ProviderActivity::Receiving);
        std::lock_guard lock(workersMutex);
        Worker& worker = workers.emplace_back();
        worker.thread = std::thread([this, &worker] { serveAssociation(worker); });
    }

    void serveAssociation(Worker& worker) {
        const bool verbose = settings.Verbose;
        if (verbose) {
            log.write("\n");
            log.write("***** Connection wanted\n");
        }
        setDataDiagnostics();
        ServiceContext ctx = workerContext();
        AssociationSession(ctx, worker.socket).serve();
        if (verbose)
            log.write("***** Connection closed\n");
        if (active.fetch_sub(1) == 1)
            report_(ProviderActivity::Listening);
        worker.finished = true;
    }

    void setDataDiagnostics() {
        // Level 0 keeps only errors: a store writes its own meta header, which the toolkit
        // would otherwise warn about on every file.
        static const OFLogger::LogLevel levels[] = {
            OFLogger::ERROR_LOG_LEVEL, OFLogger::INFO_LOG_LEVEL, OFLogger::DEBUG_LOG_LEVEL,
            OFLogger::TRACE_LOG_LEVEL};
        const int level = settings.Debug ? std::clamp(settings.DebugLevel, 0, 3) : 0;
        setLoggerLevel("dcmtk.dcmdata", levels[level]);
    }

    // A request that a started worker is about to take must neither start a second worker
    // nor be refused.
    bool takesRequests() const { return isListening && pendingAccepts.load() == 0; }

    void waitForPendingAccepts() {
        while (pendingAccepts.load() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    // Refuses new connections at once while the network itself stays for the workers that
    // are still reading their request through it.
    void closeListener() {
        if (network)
            ::shutdown(DUL_networkSocket(network->network), SHUT_RDWR);
        isListening = false;
    }

    void abortRunningAssociations() {
        std::lock_guard lock(workersMutex);
        for (Worker& worker : workers) {
            const int fd = worker.socket.load();
            if (fd >= 0)
                ::shutdown(fd, SHUT_RDWR);
        }
    }
};

StoreService::StoreService(ProviderSettings& settings, ProviderLog& log,
                           ActivityCallback onActivity, ReloadSettings reloadSettings)
    : impl_(
          std::make_unique<Impl>(settings, log, std::move(onActivity), std::move(reloadSettings))) {
    // A peer that vanishes must not kill the process while we write to its socket.
    std::signal(SIGPIPE, SIG_IGN);
}

StoreService::~StoreService() {
    shutdown(std::chrono::seconds(0));
}

bool StoreService::start() {
    if (impl_->isListening)
        return true;
    OFCondition cond = ASC_initializeNetwork(NET_ACCEPTOR, impl_->settings.PortNumber,
                                             kNetworkTimeoutSeconds, &impl_->network);
    if (cond.bad()) {
        impl_->network = nullptr;
        impl_->report.failed(cond);
        return false;
    }
    auto layer = std::make_unique<AcceptingTransportLayer>();
    cond = ASC_setTransportLayer(impl_->network, layer.get(), 1);
    if (cond.good())
        layer.release();
    else
        impl_->report.failed(cond);
    impl_->isListening = true;
    return true;
}

void StoreService::stop() {
    if (!impl_->network)
        return;
    OFCondition cond = ASC_dropNetwork(&impl_->network);
    if (cond.bad())
        impl_->report.failed(cond);
    impl_->network = nullptr;
    impl_->isListening = false;
}

bool StoreService::waitForRequest(std::chrono::milliseconds timeout) {
    Impl& d = *impl_;
    if (!d.takesRequests()) {
        std::this_thread::sleep_for(timeout);
        return false;
    }
    pollfd listener{DUL_networkSocket(d.network->network), POLLIN, 0};
    return ::poll(&listener, 1, static_cast<int>(timeout.count())) > 0;
}

bool StoreService::pollTick() {
    Impl& d = *impl_;
    d.reapFinishedWorkers();
    if (!d.takesRequests())
        return false;
    if (ASC_associationWaiting(d.network, 0)) {
        if (d.active.load() < d.settings.MaxNbAss) {
            d.idleTicks = 0;
            d.startWorker();
            return true;
        }
        std::atomic<int> unusedSlot{-1};
        ServiceContext ctx = d.context();
        AssociationSession(ctx, unusedSlot).refuse();
        if (d.settings.Verbose)
            d.log.write("***** Connection refused (too many associations opened)...\n");
        return false;
    }
    if (d.active.load() != 0)
        return false;
    if (d.reconfiguring) {
        d.idleTicks = 0;
        return false;
    }
    if (d.idleTicks < kIdleRestartPolls - 1) {
        ++d.idleTicks;
        return false;
    }
    d.idleTicks = 0;
    stop();
    d.report_(ProviderActivity::Inactive);
    if (d.reloadSettings)
        d.reloadSettings();
    if (start())
        d.report_(ProviderActivity::Listening);
    setConditionReporting();
    return false;
}

void StoreService::setReconfiguring(bool reconfiguring) {
    impl_->reconfiguring = reconfiguring;
}

int StoreService::activeAssociations() const {
    return impl_->active.load();
}

bool StoreService::listening() const {
    return impl_->isListening;
}

void StoreService::applyDebugSwitches() {
    const ProviderSettings& s = impl_->settings;
    OFLogger::LogLevel level = OFLogger::WARN_LOG_LEVEL;
    if (s.Debug && s.DulDebug)
        level = OFLogger::TRACE_LOG_LEVEL;
    else if (s.Debug && s.DimseDebug)
        level = OFLogger::DEBUG_LOG_LEVEL;
    setLoggerLevel("dcmtk.dcmnet", level);
}

void StoreService::setConditionReporting() {
    impl_->report.setLiveReporting(impl_->settings.Verbose);
}

void StoreService::shutdown(std::chrono::milliseconds grace) {
    Impl& d = *impl_;
    // A worker that was just started takes its connection first: closing the listener resets
    // whatever still waits in its queue.
    d.waitForPendingAccepts();
    d.closeListener();
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (d.active.load() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    d.abortRunningAssociations();
    for (;;) {
        d.reapFinishedWorkers();
        {
            std::lock_guard lock(d.workersMutex);
            if (d.workers.empty())
                break;
        }
        d.abortRunningAssociations();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The network goes last: a worker still reading its request reads it through the network.
    stop();
}

bool StoreService::dataDictionaryLoaded() {
    return dcmDataDict.isDictionaryLoaded();
}

} // namespace nimbre
