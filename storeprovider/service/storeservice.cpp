#include "storeservice.h"

#include "acceptwatch.h"
#include "associationsession.h"
#include "networktrace.h"
#include "servicecontext.h"
#include "toolkitreport.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/dcmtrans.h>
#include <dcmtk/dcmnet/dul.h>
#include <dcmtk/oflog/oflog.h>
#include <list>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

namespace nimbre {
namespace {

constexpr int kIdleRestartPolls = 32;
// Connections waiting for their association request at once; more stay in the listen queue
// until one of them sends its request or times out. Silent connections cannot take the
// association slots, which only requests that arrived count against.
constexpr int kMaxWaitingConnections = 32;

struct Worker {
    std::thread thread;
    std::atomic<bool> finished{false};
    std::atomic<bool> awaitingRequest{true};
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
    ToolkitReport toolkitReport{log};
    T_ASC_Network* network = nullptr;
    std::atomic<bool> isListening{false};
    std::atomic<int> active{0};
    std::atomic<bool> reconfiguring{false};
    std::atomic<int> pendingAccepts{0};
    // Started workers whose association request has not arrived yet.
    std::atomic<int> awaitingRequests{0};
    int idleTicks = 0;
    std::mutex workersMutex;
    std::list<Worker> workers;

    Impl(ProviderSettings& s, ProviderLog& l, ActivityCallback a, ReloadSettings r)
        : settings(s), log(l), onActivity(std::move(a)), reloadSettings(std::move(r)) {}

    void reportActivity(ProviderActivity activity) {
        if (onActivity)
            onActivity(activity);
    }

    ServiceContext workerContext() {
        return ServiceContext{settings, log, toolkitReport, network, &pendingAccepts};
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

    // The counters go up before the thread exists so the next poll already sees them.
    void startWorker() {
        pendingAccepts.fetch_add(1);
        awaitingRequests.fetch_add(1);
        std::lock_guard lock(workersMutex);
        Worker& worker = workers.emplace_back();
        worker.thread = std::thread([this, &worker] { serveConnection(worker); });
    }

    // A slot for an association whose request arrived, while fewer than MaxNbAss are served.
    bool claimSlot() {
        int current = active.load();
        while (current < settings.MaxNbAss) {
            if (active.compare_exchange_weak(current, current + 1)) {
                if (current == 0)
                    reportActivity(ProviderActivity::Receiving);
                return true;
            }
        }
        return false;
    }

    void serveConnection(Worker& worker) {
        const bool verbose = settings.Verbose;
        setDataDiagnostics();
        ServiceContext ctx = workerContext();
        const auto requestOver = [this, &worker] {
            worker.awaitingRequest = false;
            awaitingRequests.fetch_sub(1);
        };
        switch (AssociationSession(ctx, worker.socket).run(requestOver, [this] { return claimSlot(); })) {
        case AssociationSession::Outcome::Served:
            if (verbose)
                log.write("***** Connection closed\n");
            if (active.fetch_sub(1) == 1)
                reportActivity(ProviderActivity::Listening);
            break;
        case AssociationSession::Outcome::Refused:
            if (verbose)
                log.write("***** Connection refused (too many associations opened)...\n");
            break;
        case AssociationSession::Outcome::NoRequest:
            break;
        }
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

    // A request that a started worker is about to take must not start a second worker; past
    // the bound on waiting connections the listen queue holds the next ones.
    bool takesRequests() const {
        return isListening && pendingAccepts.load() == 0 &&
               awaitingRequests.load() < kMaxWaitingConnections;
    }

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

    // `onlyAwaitingRequest` spares the running associations.
    void abortConnections(bool onlyAwaitingRequest) {
        std::lock_guard lock(workersMutex);
        for (Worker& worker : workers) {
            const int fd = worker.socket.load();
            if (fd >= 0 && (!onlyAwaitingRequest || worker.awaitingRequest))
                ::shutdown(fd, SHUT_RDWR);
        }
    }

    // Before the network goes: a connection still waiting for its request reads through it.
    void endWaitingConnections() {
        waitForPendingAccepts();
        while (awaitingRequests.load() > 0) {
            abortConnections(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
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
    const ProviderSettings& s = impl_->settings;
    // A peer that stops reading our responses holds a worker no longer than one that stops
    // sending.
    dcmSocketSendTimeout.set(s.NetworkTimeout);
    OFCondition cond =
        ASC_initializeNetwork(NET_ACCEPTOR, s.PortNumber, s.NetworkTimeout, &impl_->network);
    if (cond.bad()) {
        impl_->network = nullptr;
        impl_->toolkitReport.failed(cond);
        return false;
    }
    auto layer = std::make_unique<AcceptingTransportLayer>(s.ArtimTimeout);
    cond = ASC_setTransportLayer(impl_->network, layer.get(), 1);
    if (cond.good())
        layer.release();
    else
        impl_->toolkitReport.failed(cond);
    impl_->isListening = true;
    return true;
}

void StoreService::stop() {
    if (!impl_->network)
        return;
    impl_->endWaitingConnections();
    OFCondition cond = ASC_dropNetwork(&impl_->network);
    if (cond.bad())
        impl_->toolkitReport.failed(cond);
    impl_->network = nullptr;
    impl_->isListening = false;
}

bool StoreService::waitForRequest(std::chrono::milliseconds timeout, int wakeFd) {
    Impl& d = *impl_;
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + timeout;
    // A started worker takes its request within moments; until then the socket still shows it.
    while (d.pendingAccepts.load() > 0 && clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    pollfd watched[2];
    nfds_t count = 0;
    const bool listens = d.takesRequests();
    if (listens)
        watched[count++] = {DUL_networkSocket(d.network->network), POLLIN, 0};
    if (wakeFd >= 0)
        watched[count++] = {wakeFd, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::max<clock::duration>(deadline - clock::now(), clock::duration::zero()));
    if (count == 0) {
        std::this_thread::sleep_for(left);
        return false;
    }
    return ::poll(watched, count, static_cast<int>(left.count())) > 0 && listens &&
           (watched[0].revents & POLLIN) != 0;
}

int StoreService::listenerSocket() const {
    return impl_->isListening && impl_->network ? DUL_networkSocket(impl_->network->network) : -1;
}

bool StoreService::pollTick() {
    Impl& d = *impl_;
    d.reapFinishedWorkers();
    if (!d.takesRequests())
        return false;
    if (ASC_associationWaiting(d.network, 0)) {
        // The request is read and judged on the worker: a silent peer never holds this thread.
        d.idleTicks = 0;
        d.startWorker();
        return true;
    }
    if (d.active.load() != 0 || d.awaitingRequests.load() != 0)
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
    d.reportActivity(ProviderActivity::Inactive);
    if (d.reloadSettings)
        d.reloadSettings();
    if (start())
        d.reportActivity(ProviderActivity::Listening);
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
    setNetworkTraces(s.Debug && s.DulDebug, s.Debug && s.DimseDebug);
}

void StoreService::setConditionReporting() {
    impl_->toolkitReport.setLiveReporting(impl_->settings.Verbose);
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
    d.abortConnections(false);
    for (;;) {
        d.reapFinishedWorkers();
        {
            std::lock_guard lock(d.workersMutex);
            if (d.workers.empty())
                break;
        }
        d.abortConnections(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The network goes last: a worker still reading its request reads it through the network.
    stop();
}

bool StoreService::dataDictionaryLoaded() {
    return dcmDataDict.isDictionaryLoaded();
}

} // namespace nimbre
