#pragma once

#include "engine/core/Math.h"
#include "engine/core/SceneSystem.h"
#include "engine/render/PlatformEvent.h"

#include <cmath>
#include <deque>
#include <functional>
#include <span>

namespace figura::engine {

class Display;

/// What happens to the pointer.
enum class PointerAction { Down, Move, Up };

/// One pointer event as applied (what a replay recorder stores).
struct PointerEvent {
    PointerAction action = PointerAction::Move;
    Vec2 screen;    ///< pixels, y down, origin top-left
    long frame = 0; ///< Clock::FrameCount() of the frame it applied to
};

/// The primary pointer, read by components during the frame (reached as scene.GetSystem<Input>()).
/// Platform and scripted events queue up and are applied in PreUpdate, so every component sees the same
/// state all frame. Single pointer: while one mouse button or finger is down, other fingers are ignored.
/// A press and release inside one frame keep the release for the next frame, so a quick tap is still seen
/// as held for one frame. Focus loss releases at the last position. Main thread only.
class Input : public SceneSystem {
public:
    /// Pressed this frame.
    [[nodiscard]] bool GetPointerDown() const { return downThisFrame; }
    /// Held this frame (true on the press frame, false on the release frame).
    [[nodiscard]] bool GetPointer() const { return held; }
    /// Released this frame.
    [[nodiscard]] bool GetPointerUp() const { return upThisFrame; }
    /// Pixels, y down, origin top-left; the last known position when not held.
    [[nodiscard]] Vec2 PointerScreenPosition() const { return position; }
    /// Through Camera::Main of the scene last updated; the screen position itself when there is no camera.
    [[nodiscard]] Vec2 PointerWorldPosition() const;
    /// Pointer moved since the previous frame (pixels).
    [[nodiscard]] Vec2 PointerDelta() const { return delta; }

    /// Scripted pointer (tests, autoplayer, replays) through the same path as the platform. `frame` is the
    /// Clock::FrameCount() it applies to; -1 (default) means the next frame. Past frames apply next frame.
    void InjectPointer(PointerAction action, float x, float y, long frame = -1);
    /// Platform events from the display (already in output pixels).
    void Feed(const PlatformEvent& event);
    void Feed(std::span<const PlatformEvent> events);
    /// Polls the display and feeds this input; false once quit was asked.
    bool PumpFrom(Display& display);

    /// Called with every pointer event as it is applied (a replay recorder); may be empty.
    std::function<void(const PointerEvent&)> onPointerEvent;
    /// The game's multi-touch switch. Only the primary pointer is exposed either way: while it is down,
    /// other fingers are ignored.
    bool multiTouchEnabled = false;

    void PreUpdate(Scene& scene) override;

private:
    struct Pending {
        PointerAction action;
        Vec2 screen;
        long frame; // -1: next frame
    };
    void Apply(const Pending& p, long frame);

    std::deque<Pending> queue;
    Scene* scene = nullptr;
    long currentFrame = 0;
    bool held = false;
    bool downThisFrame = false;
    bool upThisFrame = false;
    Vec2 position;
    Vec2 lastFramePosition;
    Vec2 delta;
    // platform bookkeeping for the single pointer rule
    bool platformHeld = false;
    PlatformEvent::Device heldDevice = PlatformEvent::Device::Mouse;
    long long heldPointerId = 0;
    Vec2 lastFed;
};

} // namespace figura::engine
