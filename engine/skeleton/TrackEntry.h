#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace figura::engine {

class Animation;
class AnimationState;
struct TrackEntry;

/// Payload of a named event raised by an animation key.
struct SkeletonEvent {
    std::string_view name;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string_view stringValue;
    float time = 0.0f; ///< animation time of the key (seconds)
};

enum class TrackEventType : uint8_t {
    Start,     ///< the entry became the track's current entry
    Interrupt, ///< another entry replaced it; it may still fade out
    End,       ///< it will never be applied again
    Complete,  ///< it played to its end (and at the end of each loop); never fired when replaced
    Event,     ///< a named key event
};

/// Value handle of a track entry: stays safe to keep; AnimationState::Find gives the entry while it lives.
struct TrackEntryHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    constexpr explicit operator bool() const { return generation != 0; }
    constexpr bool operator==(const TrackEntryHandle&) const = default;
};

using TrackEntryCallback = std::function<void(TrackEntry&)>;
using TrackEventCallback = std::function<void(TrackEntry&, const SkeletonEvent&)>;

/// One animation playing (or queued) on a track. Returned by SetAnimation / AddAnimation for immediate
/// set-up; do not keep the pointer past the call: keep Handle() instead. Callbacks run synchronously on
/// the main thread, after the state's step; they may set or queue animations.
struct TrackEntry {
    const Animation* animation = nullptr;
    int animationIndex = -1;
    int track = 0;
    bool loop = false;
    float timeScale = 1.0f;
    /// Cross-fade from the entry it replaced (seconds); 0 switches at once ("no blend").
    float mixDuration = 0.0f;
    float mixTime = 0.0f;
    /// Seconds on the track before the animation starts. For a queued entry, measured on the previous
    /// entry's time; use SetDelay on an entry that already plays.
    float delay = 0.0f;
    /// Seconds since the entry became current (negative while its start delay runs).
    float trackTime = 0.0f;

    TrackEntryCallback onStart, onInterrupt, onEnd, onComplete;
    TrackEventCallback onEvent;

    [[nodiscard]] std::string_view Name() const;
    [[nodiscard]] float Duration() const;
    /// Animation time being shown: trackTime wrapped for loops, clamped to [0, duration] otherwise.
    [[nodiscard]] float AnimationTime() const;
    [[nodiscard]] TrackEntryHandle Handle() const { return handle; }
    [[nodiscard]] bool IsCurrent() const { return current; }
    /// Delays the animation start by `seconds` (current entry: restarts its wait; queued: its delay).
    void SetDelay(float seconds);
    /// Completed loops so far (for a non-looping entry 0 or 1).
    [[nodiscard]] int CompletedCount() const { return completions; }

private:
    friend class AnimationState;
    TrackEntryHandle handle;
    TrackEntry* mixingFrom = nullptr; ///< owned by the state
    TrackEntry* next = nullptr;       ///< queued after this one
    bool current = false;
    bool ended = false;
    float eventTime = -1.0f; ///< track time up to which events were raised
    int completions = 0;
};

} // namespace figura::engine
