#include "engine/core/Clock.h"

#include <algorithm>
#include <cmath>

namespace figura::engine {

int Clock::BeginFrame(float dt) {
    if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
    dt = std::min(dt, MAX_FRAME);
    unscaledTime += unscaledDeltaTime;
    unscaledDeltaTime = dt;
    if (IsPaused()) dt = 0.0f;
    time += deltaTime; // time is the start of this frame
    deltaTime = dt;
    ++frameCount;
    accumulator += dt;
    // a tiny epsilon keeps 0.02 s steps from drifting one frame late through float error
    int steps = 0;
    while (accumulator + 1e-9 >= fixedDeltaTime) {
        accumulator -= fixedDeltaTime;
        ++steps;
    }
    return steps;
}

} // namespace figura::engine
