#pragma once

#include "engine/core/Math.h"

namespace figura::engine {

/// What the display reports each frame, already in output pixels (y down, origin top-left).
struct PlatformEvent {
    enum class Kind {
        PointerDown, ///< mouse button or a finger went down
        PointerMove,
        PointerUp,
        FocusLost,
        Resized,
        Quit,
    };
    enum class Device { Mouse, Touch, Script };
    Kind kind = Kind::PointerMove;
    Device device = Device::Mouse;
    /// Finger id for touch, 0 for the mouse.
    long long pointerId = 0;
    Vec2 position;
};

} // namespace figura::engine
