#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace figura::engine {

/// Code-side listeners of an interface event. Listeners may add or remove listeners while it is raised;
/// those changes apply from the next raise.
template <class... Args> class ListenerList {
public:
    using Id = uint32_t;

    Id Add(std::function<void(Args...)> fn) {
        const Id id = ++lastId;
        entries.push_back({id, std::move(fn)});
        return id;
    }
    void Remove(Id id) {
        std::erase_if(entries, [&](const Entry& e) { return e.id == id; });
    }
    void Clear() { entries.clear(); }
    [[nodiscard]] size_t Size() const { return entries.size(); }

    void Invoke(Args... args) const {
        if (entries.empty()) return;
        const std::vector<Entry> copy = entries; // a listener may remove itself or destroy the owner
        for (const Entry& e : copy) e.fn(args...);
    }

private:
    struct Entry {
        Id id;
        std::function<void(Args...)> fn;
    };
    std::vector<Entry> entries;
    Id lastId = 0;
};

} // namespace figura::engine
