/*
 * Measures the frame rate from the scene clock and writes it to a text element and the log. Update
 * either shows each frame's own rate or gathers rates over a window, shows their mean and starts
 * the next window. Start arms the countdown that closes the first window.
 */
#include "game/show/FPSCheck.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Text.h"

#include <fmt/format.h>

namespace figura {

using namespace engine;

void FPSCheck::Start() {
    if (!fpsDisplay) Log::Error("FPSCheck: No fpsDisplay reference set.");
    timeleft = updateInterval;
}

void FPSCheck::Update() {
    const Clock& clock = GetScene().clock;
    const float dt = clock.DeltaTime();
    // a frame that took no time has no rate
    if (dt > 0.0f) {
        const float fps = 1.0f / dt;
        accum += fps;
        frames += 1;
        if (fps > highestFPS) highestFPS = fps;
        if (fps < lowestFPS) lowestFPS = fps;
        // While this mode stays on no window closes, so the extremes cover all timed frames since
        // the last ResetStats.
        if (showRealTimeFPS) {
            Show(fps);
            return;
        }
    } else if (showRealTimeFPS) return;
    // The countdown uses unscaled time, so frames whose delta is zero can still bring the window
    // to its end.
    timeleft -= clock.UnscaledDeltaTime();
    if (timeleft > 0.0f) return;
    // This is the mean of the per-frame rates, not frames over elapsed time: frames of 0.01 s and
    // 0.04 s give (100 + 25) / 2 = 62.5. A window without a timed frame shows 0.
    Show(frames > 0 ? accum / static_cast<float>(frames) : 0.0f);
    ResetStats();
    timeleft = updateInterval;
}

void FPSCheck::ResetStats() {
    accum = 0.0f;
    frames = 0;
    // With these start values the first timed frame after a reset becomes both the highest and the
    // lowest.
    highestFPS = 0.0f;
    lowestFPS = NO_LOWEST;
}

void FPSCheck::Show(float fps) {
    std::string text = fmt::format("FPS: {:.2f}\nLowest: {:.2f}\nHighest: {:.2f}", fps, lowestFPS, highestFPS);
    Log::Info("{}", text);
    if (Text* t = fpsDisplay.Get()) t->SetText(std::move(text));
}

void FPSCheck::RegisterBindings(ComponentBindings<FPSCheck>& b) {
    b.Field<&FPSCheck::updateInterval>("updateInterval")
        .Field<&FPSCheck::fpsDisplay>("fpsDisplay")
        .Field<&FPSCheck::showRealTimeFPS>("showRealTimeFPS")
        .State<&FPSCheck::accum>("accum")
        .State<&FPSCheck::frames>("frames")
        .State<&FPSCheck::timeleft>("timeleft")
        .State<&FPSCheck::highestFPS>("highestFPS")
        .State<&FPSCheck::lowestFPS>("lowestFPS")
        .Operation<&FPSCheck::ResetStats>("ResetStats");
}

} // namespace figura
