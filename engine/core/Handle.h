#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace figura::engine {

/// Generational handle: index plus generation; zero generation means null. A freed slot bumps its
/// generation, so a stale handle reads as none instead of reaching freed memory.
template <class Tag> struct Handle {
    uint32_t index = 0;
    uint32_t generation = 0;

    [[nodiscard]] constexpr bool IsNull() const { return generation == 0; }
    constexpr explicit operator bool() const { return generation != 0; }
    constexpr bool operator==(const Handle&) const = default;
    constexpr auto operator<=>(const Handle&) const = default;
};

/// Slot pool for handle-addressed items of type T. Items are stored by value.
template <class T, class Tag = T> class HandlePool {
public:
    using Id = Handle<Tag>;

    template <class... A> Id Create(A&&... args) {
        uint32_t index;
        if (!freeList.empty()) {
            index = freeList.back();
            freeList.pop_back();
        } else {
            index = static_cast<uint32_t>(slots.size());
            slots.emplace_back();
        }
        Slot& s = slots[index];
        s.item = T(std::forward<A>(args)...);
        s.live = true;
        ++liveCount;
        return Id{index, s.generation};
    }

    void Destroy(Id id) {
        if (!IsValid(id)) return;
        Slot& s = slots[id.index];
        s.live = false;
        s.item = T{};
        if (++s.generation == 0) s.generation = 1;
        freeList.push_back(id.index);
        --liveCount;
    }

    [[nodiscard]] bool IsValid(Id id) const {
        return id.generation != 0 && id.index < slots.size() && slots[id.index].live &&
               slots[id.index].generation == id.generation;
    }
    [[nodiscard]] T* Get(Id id) { return IsValid(id) ? &slots[id.index].item : nullptr; }
    [[nodiscard]] const T* Get(Id id) const { return IsValid(id) ? &slots[id.index].item : nullptr; }
    [[nodiscard]] std::size_t Size() const { return liveCount; }

    /// Visits live items in slot order (stable for a given history).
    template <class F> void ForEach(F&& f) {
        for (uint32_t i = 0; i < slots.size(); ++i)
            if (slots[i].live) f(Id{i, slots[i].generation}, slots[i].item);
    }

private:
    struct Slot {
        T item{};
        uint32_t generation = 1;
        bool live = false;
    };
    std::vector<Slot> slots;
    std::vector<uint32_t> freeList;
    std::size_t liveCount = 0;
};

} // namespace figura::engine
