#pragma once

#include "game/flow/Callback.h"

#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace figura {

/// Publish-subscribe by event name. `EventDispacher<>` is the plain form; `EventDispacher<T>` and
/// `EventDispacher<T1, T2>` pass one or two arguments. Each argument combination has its own table, so a
/// listener of one form is never reached by a dispatch of another.
/// Listener changes are serialised by a lock; Dispatch reads the chain stored last and invokes it without
/// holding the lock, so a handler may add or remove listeners (that affects later dispatches only).
template <class... Args> class EventDispacher {
public:
    EventDispacher() = delete;

    /// Appends `handler` to the name's chain; adding it twice makes it run twice.
    static void AddListener(std::string_view eventType, const Callback<Args...>& handler) {
        std::lock_guard lock(mutex);
        auto it = eventTable.find(eventType);
        if (it == eventTable.end()) it = eventTable.emplace(std::string(eventType), Callback<Args...>{}).first;
        it->second = it->second.Combined(handler);
    }

    /// Removes the last occurrence of `handler`; an emptied chain removes the name. Unknown names or handlers
    /// change nothing.
    static void RemoveListener(std::string_view eventType, const Callback<Args...>& handler) {
        std::lock_guard lock(mutex);
        const auto it = eventTable.find(eventType);
        if (it == eventTable.end()) return;
        it->second = it->second.Removed(handler);
        if (it->second.IsEmpty()) eventTable.erase(it);
    }

    /// Invokes the name's chain in order on the caller's thread; nothing when the name has no listener.
    /// A handler that throws stops the rest and the error reaches the caller.
    static void Dispatch(std::string_view eventType, Args... args) {
        Callback<Args...> chain;
        {
            std::lock_guard lock(mutex);
            const auto it = eventTable.find(eventType);
            if (it == eventTable.end()) return;
            chain = it->second;
        }
        chain(args...);
    }

    /// Whether the name has an entry, and how many handlers its chain holds (0 without an entry).
    [[nodiscard]] static bool HasEntry(std::string_view eventType) {
        std::lock_guard lock(mutex);
        return eventTable.find(eventType) != eventTable.end();
    }
    [[nodiscard]] static size_t ListenerCount(std::string_view eventType) {
        std::lock_guard lock(mutex);
        const auto it = eventTable.find(eventType);
        return it == eventTable.end() ? 0 : it->second.Count();
    }
    /// Empties this form's table (test fixtures and a fresh run).
    static void Clear() {
        std::lock_guard lock(mutex);
        eventTable.clear();
    }

private:
    static inline std::map<std::string, Callback<Args...>, std::less<>> eventTable;
    static inline std::mutex mutex;
};

} // namespace figura
