#include "queryretrieve/dialogs/networkworker.h"

#include "queryretrieve/engine/cancellation.h"

#include <QEventLoop>
#include <QMetaObject>
#include <future>

namespace fendra::dialogs {

NetworkWorker::NetworkWorker() : thread_([this] { serve(); }) {}

NetworkWorker::~NetworkWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void NetworkWorker::cancel() {
    engine::cancellation().request();
}

void NetworkWorker::runAndWait(std::function<void()> job) {
    QEventLoop loop;
    std::promise<void> finished;
    std::future<void> done = finished.get_future();
    // A cancellation meant for an earlier operation must not stop this one.
    engine::cancellation().reset();
    {
        std::lock_guard lock(mutex_);
        job_ = [&loop, &finished, job = std::move(job)] {
            job();
            // Queued into the loop's thread; taken even if the loop has not started yet.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
            finished.set_value();
        };
    }
    wake_.notify_one();
    loop.exec();
    // The loop also ends when the application quits; the job's result must still be waited for.
    done.wait();
}

void NetworkWorker::serve() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || job_.has_value(); });
            if (stopping_)
                return;
            job = std::move(*job_);
            job_.reset();
        }
        job();
    }
}

} // namespace fendra::dialogs
