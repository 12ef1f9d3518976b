// Reads the items of a list on worker threads while the caller takes the results one by one in
// list order. A scan keeps its order and its single-threaded tree; only the opening and parsing
// of the files ahead of it overlap, on every core.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tavion {

template <typename Result> class OrderedReadAhead {
public:
    using Read = std::function<Result(std::size_t index)>;

    // `read` is called once for each index below `count`, from `threads` workers and the
    // caller (with no workers, each item is read when it is taken). It must be safe to call
    // from several threads at once; what it throws counts as an empty result.
    OrderedReadAhead(std::size_t count, Read read, unsigned threads)
        : read_(std::move(read)), slots_(count) {
        threads = static_cast<unsigned>(std::min<std::size_t>(threads, count));
        workers_.reserve(threads);
        for (unsigned i = 0; i < threads; ++i) {
            workers_.emplace_back([this] { work(); });
        }
    }

    // Workers finish the item in hand; what they have not started is never read.
    ~OrderedReadAhead() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        moreWanted_.notify_all();
        for (std::thread& worker : workers_) {
            worker.join();
        }
    }

    OrderedReadAhead(const OrderedReadAhead&) = delete;
    OrderedReadAhead& operator=(const OrderedReadAhead&) = delete;

    // The result of `index`; indexes are taken in increasing order. While a worker still
    // reads it, the caller reads the next item nobody has started instead of waiting idle.
    Result take(std::size_t index) {
        std::unique_lock lock(mutex_);
        wanted_ = std::max(wanted_, index);
        moreWanted_.notify_all();
        while (!slots_[index].done) {
            if (!readNext(lock)) {
                ready_.wait(lock);
            }
        }
        return std::move(slots_[index].result);
    }

private:
    // Workers stay this many items ahead of the caller at most, so that a directory of many
    // files does not hold all of their results at once.
    static constexpr std::size_t kAhead = 64;

    struct Slot {
        bool done = false;
        Result result{};
    };

    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            moreWanted_.wait(lock,
                             [&] { return stopping_ || next_ >= slots_.size() || mayStart(); });
            if (stopping_ || !readNext(lock)) {
                return;
            }
        }
    }

    bool mayStart() const { return next_ < slots_.size() && next_ < wanted_ + kAhead; }

    // Reads the next item nobody has started, with the lock released meanwhile; false when
    // there is none to start.
    bool readNext(std::unique_lock<std::mutex>& lock) {
        if (!mayStart()) {
            return false;
        }
        const std::size_t index = next_++;
        lock.unlock();
        Result result{};
        try {
            result = read_(index);
        } catch (...) {
            // Nothing may leave a worker; an item that could not be read gives no result.
        }
        lock.lock();
        slots_[index].result = std::move(result);
        slots_[index].done = true;
        ready_.notify_all();
        return true;
    }

    const Read read_;
    std::mutex mutex_;
    std::condition_variable moreWanted_; // the caller moved on, or the reading stops
    std::condition_variable ready_;      // a result was stored
    std::vector<Slot> slots_;
    std::size_t next_ = 0;   // first index no reader has started
    std::size_t wanted_ = 0; // index the caller takes (or took) last
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

} // namespace tavion
