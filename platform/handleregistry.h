// Keeps the set of live objects behind a kind of handle, so that a stale or foreign handle
// is recognised and refused instead of dereferenced. Internal to the platform layer.
#pragma once

#include <memory>
#include <mutex>
#include <new>
#include <unordered_set>

namespace platform {

template <typename T> class HandleRegistry {
public:
    // Takes ownership of `object` and returns its handle; null (and the object destroyed)
    // when `object` is null or memory is short.
    T* add(std::unique_ptr<T> object) {
        if (!object)
            return nullptr;
        std::lock_guard lock(mutex_);
        try {
            live_.insert(object.get());
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        return object.release();
    }
    // Destroys the object; false when the handle is not live.
    bool remove(T* handle) {
        std::unique_ptr<T> doomed;
        {
            std::lock_guard lock(mutex_);
            if (!live_.erase(handle))
                return false;
            doomed.reset(handle);
        }
        return true;
    }
    // Runs `use(object)` while the handle is known to be live; `fallback` otherwise.
    template <typename Use, typename Result> Result with(T* handle, Result fallback, Use use) {
        std::lock_guard lock(mutex_);
        if (!handle || !live_.count(handle))
            return fallback;
        return use(*handle);
    }

private:
    std::mutex mutex_;
    std::unordered_set<T*> live_;
};

} // namespace platform
