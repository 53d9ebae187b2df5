#include "game/model/TaskUtil.h"

#include "engine/core/Component.h"

#include <cmath>

namespace figura {

engine::RoutineHandle TaskUtil::Delay(engine::Component& mon, std::function<void()> action, float time) {
    return mon.StartRoutine(IEDelay(time, std::move(action)));
}

engine::Routine TaskUtil::IEDelay(float time, std::function<void()> action) {
    co_await engine::WaitForSeconds(time > 0.0f ? time : 0.0f);
    if (action) action();
}

// The scale and the scaled value are single precision on purpose: which values count as an exact half
// depends on it (2.675f * 100 is not a half).
float TaskUtil::Round(float value, int digits) {
    const float scale = std::pow(10.0f, static_cast<float>(digits));
    const float scaled = value * scale;
    if (!std::isfinite(scaled) || scale == 0.0f) return value;
    const double v = scaled;
    double whole = 0.0;
    const double fraction = std::modf(v, &whole);
    const bool wholeIsEven = std::fmod(whole, 2.0) == 0.0;
    double rounded;
    if (v >= 0.0) {
        if (fraction != 0.5) rounded = std::floor(v + 0.5);
        else rounded = wholeIsEven ? whole : whole + 1.0;
    } else {
        if (fraction != -0.5) rounded = std::ceil(v - 0.5);
        else rounded = wholeIsEven ? whole : whole - 1.0;
    }
    return static_cast<float>(rounded / scale);
}

} // namespace figura
