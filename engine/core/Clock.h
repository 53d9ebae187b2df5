#pragma once

#include <cstdint>

namespace figura::engine {

/// Why the game clock stands still; each reason is set and cleared on its own.
enum class PauseReason : std::uint8_t {
    Focus = 1,         ///< the window lost focus or was minimised
    Advertisement = 2, ///< a full-screen advertisement covers the game
};

/// The engine's clock. Real frame times in a window, a fixed frame step in headless runs; physics
/// always advances in fixed steps of fixedDeltaTime seconds.
class Clock {
public:
    static constexpr float FRAME_RATE = 60.0f;
    static constexpr float FIXED_STEP = 0.02f;
    /// Longest frame the game will simulate in one go (seconds); a stall is not replayed as a burst.
    static constexpr float MAX_FRAME = 1.0f / 3.0f;

    /// Starts a frame of `dt` seconds (clamped); returns how many fixed steps the frame runs.
    int BeginFrame(float dt);

    [[nodiscard]] float DeltaTime() const { return deltaTime; }
    [[nodiscard]] float FixedDeltaTime() const { return fixedDeltaTime; }
    /// Seconds of game time since start, at the start of this frame.
    [[nodiscard]] double Time() const { return time; }
    /// Game time of the fixed step being run (or of the last one).
    [[nodiscard]] double FixedTime() const { return fixedTime; }
    [[nodiscard]] long FrameCount() const { return frameCount; }
    [[nodiscard]] float TargetFrameRate() const { return targetFrameRate; }
    void SetTargetFrameRate(float fps) { targetFrameRate = fps > 0.0f ? fps : FRAME_RATE; }

    /// While any reason holds, frames run with a zero delta: no game time, no fixed steps.
    void SetPaused(PauseReason reason, bool paused) {
        const auto bit = static_cast<std::uint8_t>(reason);
        pauseMask = paused ? static_cast<std::uint8_t>(pauseMask | bit) : static_cast<std::uint8_t>(pauseMask & ~bit);
    }
    [[nodiscard]] bool IsPaused() const { return pauseMask != 0; }
    [[nodiscard]] bool IsPausedFor(PauseReason reason) const {
        return (pauseMask & static_cast<std::uint8_t>(reason)) != 0;
    }
    /// This frame's length before any pause (seconds): for what runs over a paused game, such as an ad overlay.
    [[nodiscard]] float UnscaledDeltaTime() const { return unscaledDeltaTime; }
    /// Seconds of frame time since start, paused frames included.
    [[nodiscard]] double UnscaledTime() const { return unscaledTime; }

    /// Called by the scene around each fixed step.
    void AdvanceFixed() { fixedTime += fixedDeltaTime; }

private:
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    double unscaledTime = 0.0;
    std::uint8_t pauseMask = 0;
    float fixedDeltaTime = FIXED_STEP;
    float targetFrameRate = FRAME_RATE;
    double time = 0.0;
    double fixedTime = 0.0;
    double accumulator = 0.0;
    long frameCount = 0;
};

} // namespace figura::engine
