// The one thread the query dialog's network work runs on, one operation at a time (the engine
// keeps process-wide state), so that the window repaints and "Abort" answers while an archive
// is being asked. The caller's event loop turns until the operation is over.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace fendra::dialogs {

class NetworkWorker {
public:
    NetworkWorker();
    ~NetworkWorker();
    NetworkWorker(const NetworkWorker&) = delete;
    NetworkWorker& operator=(const NetworkWorker&) = delete;

    // Runs `job` on the worker and returns its result; meanwhile the events of the calling
    // (user-interface) thread are handled. Needs a QCoreApplication.
    template <typename Job> auto run(Job job) -> decltype(job()) {
        decltype(job()) result{};
        runAndWait([&] { result = job(); });
        return result;
    }
    // Asks the running operation to stop: C-CANCEL, then an abort if the archive goes on.
    void cancel();

private:
    void runAndWait(std::function<void()> job);
    void serve();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<std::function<void()>> job_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace fendra::dialogs
