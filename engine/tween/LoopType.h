#pragma once

#include <cstdint>

namespace figura::engine {

/// What a looping tween does at the end of each cycle.
enum class LoopType : uint8_t {
    Restart, ///< jump back to the start values and play forward again
    Yoyo,    ///< play backward, then forward, and so on
};

/// How a rotation tween reaches its angle.
enum class RotateMode : uint8_t {
    Shortest, ///< the short way round (at most 180 degrees)
    Full,     ///< exactly from the current angle to the given one, spinning past 360 if asked
};

} // namespace figura::engine
