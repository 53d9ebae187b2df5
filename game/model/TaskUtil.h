#pragma once

#include "engine/core/Routine.h"

#include <functional>

namespace figura::engine {
class Component;
}

namespace figura {

/// Delayed calls on a component's timeline, and rounding.
class TaskUtil {
public:
    /// Runs `action` (may be empty) after `time` seconds of game time, on a later frame even for 0. The
    /// routine belongs to `mon`: deactivating or destroying its object first drops the action. A negative or
    /// NaN time counts as 0. An inactive host refuses it (null handle, one log line).
    static engine::RoutineHandle Delay(engine::Component& mon, std::function<void()> action, float time);
    /// The routine behind Delay, not yet started.
    [[nodiscard]] static engine::Routine IEDelay(float time, std::function<void()> action);
    /// Rounds to `digits` decimal places; only an exact half after scaling goes to the even neighbour.
    [[nodiscard]] static float Round(float value, int digits);
};

} // namespace figura
