#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace figura::engine {

/// Actions handed to the main thread by any thread (service callbacks, workers), run once per frame.
/// Post is safe from any thread; Drain runs on the main thread only, with no lock held while an action runs,
/// so an action may post again (it then runs at the next drain).
class MainThreadQueue {
public:
    void Post(std::function<void()> action) {
        if (!action) return;
        std::lock_guard lock(mutex);
        pending.push_back(std::move(action));
    }

    /// Runs every action posted before the call, in posting order; returns how many ran.
    std::size_t Drain() {
        {
            std::lock_guard lock(mutex);
            running.swap(pending);
        }
        const std::size_t count = running.size();
        for (auto& action : running) action();
        running.clear();
        return count;
    }

    [[nodiscard]] bool IsEmpty() const {
        std::lock_guard lock(mutex);
        return pending.empty();
    }

    void Clear() {
        std::lock_guard lock(mutex);
        pending.clear();
    }

private:
    mutable std::mutex mutex;
    std::vector<std::function<void()>> pending;
    std::vector<std::function<void()>> running; // main thread only
};

} // namespace figura::engine
