#pragma once

#include "engine/core/Math.h"

namespace figura::engine {

/// What the display reports each frame, already in output pixels (y down, origin top-left).
struct PlatformEvent {
    enum class Kind {
        PointerDown, ///< mouse button or a finger went down
        PointerMove,
        PointerUp,
        FocusLost,   ///< the window lost focus or was minimised: the game goes to the background
        FocusGained, ///< back in front of the player
        Resized,
        KeyDown, ///< a key the game uses (not a repeat)
        Quit,
    };
    enum class Device { Mouse, Touch, Script };
    /// The keys the game listens to; window keys (full screen) are handled by the display itself.
    enum class Key { None, Escape };
    Kind kind = Kind::PointerMove;
    Device device = Device::Mouse;
    /// Finger id for touch, 0 for the mouse.
    long long pointerId = 0;
    Vec2 position;
    Key key = Key::None;
};

} // namespace figura::engine
