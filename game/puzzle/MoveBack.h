#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/tween/TweenHandle.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace figura {

class GrabAndMove;
class TargetShape;

/// What a move-back keeps switched off while it runs.
enum MoveBackHold : uint8_t {
    HOLD_NONE = 0,
    HOLD_INPUT = 1,     ///< the drag input's isScriptFreeze
    HOLD_JUDGING = 2,   ///< the silhouette's isEnabled (off while held)
    HOLD_REJECTION = 4, ///< the silhouette's isMoveBackTweenRunning
};

/// The holds of every running move-back of one level, counted: a flag comes back only when the last
/// move-back holding it lets go, however they overlap. Kept on the drag input.
struct MoveBackHolds {
    int input = 0;
    int judging = 0;
    int rejection = 0;
    [[nodiscard]] bool Any() const { return input > 0 || judging > 0 || rejection > 0; }
};

struct MoveBackOptions {
    engine::ObjectRef who;
    engine::Vec2 home;
    /// Start point; empty: where the object is when the movement starts.
    std::optional<engine::Vec2> from;
    float delay = 0.0f;
    /// Taken at once (a rejection freezes from the drop on).
    uint8_t holdNow = HOLD_NONE;
    /// Taken when the movement starts, after the delay.
    uint8_t holdOnStart = HOLD_NONE;
    /// Share of the movement after which the input hold is let go; the other holds last to the end.
    float inputBackAt = 1.0f;
    /// The tween also dies with this object (its holds are then gone with the level).
    engine::ObjectRef link;
    std::function<void()> onComplete;
};

/// Sends one character home: 0.2 s, out-cubic. Whatever it holds is let go at its own release point, on
/// completion, or the moment it is killed, whichever comes first; nothing is let go twice.
/// shape may be null (no judging or rejection hold is then taken). Returns the drag input's placeholder
/// when there is nothing to move, taking no hold.
engine::TweenHandle StartMoveBack(GrabAndMove& grab, TargetShape* shape, MoveBackOptions options);

} // namespace figura
