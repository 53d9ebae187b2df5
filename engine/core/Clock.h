#pragma once

namespace figura::engine {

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

    /// Called by the scene around each fixed step.
    void AdvanceFixed() { fixedTime += fixedDeltaTime; }

private:
    float deltaTime = 0.0f;
    float fixedDeltaTime = FIXED_STEP;
    float targetFrameRate = FRAME_RATE;
    double time = 0.0;
    double fixedTime = 0.0;
    double accumulator = 0.0;
    long frameCount = 0;
};

} // namespace figura::engine
