#pragma once

#include "engine/core/Component.h"

#include <limits>

namespace figura {

namespace engine {
class Text;
template <class T> class ComponentBindings;
} // namespace engine

/// A frame-rate read-out for test builds: this frame's rate, or the mean over a window with its extremes.
class FPSCheck final : public engine::Component {
public:
    static constexpr float NO_LOWEST = std::numeric_limits<float>::max();

    float updateInterval = 5.0f;
    float accum = 0.0f;
    int frames = 0;
    float timeleft = 0.0f;
    float highestFPS = 0.0f;
    float lowestFPS = NO_LOWEST;
    engine::ComponentRef<engine::Text> fpsDisplay;
    bool showRealTimeFPS = true;

    void Start() override;
    void Update() override;
    void ResetStats();

    static void RegisterBindings(engine::ComponentBindings<FPSCheck>& b);

private:
    void Show(float fps);
};

} // namespace figura
