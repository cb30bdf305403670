// The system's close request as long transfers see it. The signal handler sets it (an atomic
// store, safe there); the watch of a transfer that is under way reads it and ends the transfer
// as a failure; the shut-down clears it before its own steps, so they run with their usual
// limits.
#pragma once

#include <atomic>

namespace vorn::platform {

class StopRequest {
public:
    void request() noexcept {
        asked_.store(true, std::memory_order_relaxed);
        flag_.store(true, std::memory_order_relaxed);
    }
    void clear() noexcept { flag_.store(false, std::memory_order_relaxed); }
    bool requested() const noexcept { return flag_.load(std::memory_order_relaxed); }
    // True once a close was requested, also after clear(): the outside programs a run waits on
    // (page counts, repairs) are ended by it, whatever the shut-down's own steps do after.
    bool asked() const noexcept { return asked_.load(std::memory_order_relaxed); }

private:
    static_assert(std::atomic<bool>::is_always_lock_free);
    std::atomic<bool> flag_{false};
    std::atomic<bool> asked_{false};
};

// True when a stop request is given and set.
inline bool stopRequested(const StopRequest* stop) noexcept { return stop && stop->requested(); }

} // namespace vorn::platform
