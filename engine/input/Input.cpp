// Platform events pass the single-pointer filter as they arrive and join the same queue as scripted ones;
// PreUpdate applies everything due this frame in arrival order. A release that would land in the frame of
// its own press is held back one frame (with whatever queued after it), so a tap is never lost.
#include "engine/input/Input.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Display.h"

namespace figura::engine {

void Input::InjectPointer(PointerAction action, float x, float y, long frame) {
    if (!std::isfinite(x) || !std::isfinite(y)) {
        Log::Error("scripted pointer event at a non-finite position dropped");
        return;
    }
    queue.push_back({action, {x, y}, frame < 0 ? -1 : frame});
}

void Input::Feed(std::span<const PlatformEvent> events) {
    for (const PlatformEvent& e : events) Feed(e);
}

void Input::Feed(const PlatformEvent& e) {
    using Kind = PlatformEvent::Kind;
    const bool samePointer = platformHeld && e.device == heldDevice && e.pointerId == heldPointerId;
    switch (e.kind) {
    case Kind::PointerDown:
        if (platformHeld) return; // a second finger (or button) while one is down
        platformHeld = true;
        heldDevice = e.device;
        heldPointerId = e.pointerId;
        queue.push_back({PointerAction::Down, e.position, -1});
        lastFed = e.position;
        break;
    case Kind::PointerMove:
        // hover moves of the mouse keep the position fresh; a stray finger's do not
        if (samePointer || (!platformHeld && e.device == PlatformEvent::Device::Mouse)) {
            queue.push_back({PointerAction::Move, e.position, -1});
            lastFed = e.position;
        }
        break;
    case Kind::PointerUp:
        if (!samePointer) return;
        platformHeld = false;
        queue.push_back({PointerAction::Up, e.position, -1});
        lastFed = e.position;
        break;
    case Kind::FocusLost:
        if (!platformHeld) return;
        platformHeld = false;
        queue.push_back({PointerAction::Up, lastFed, -1});
        break;
    case Kind::FocusGained:
    case Kind::Resized:
    case Kind::KeyDown:
    case Kind::Quit: break;
    }
}

bool Input::PumpFrom(Display& display) {
    std::vector<PlatformEvent> events;
    const bool running = display.PollEvents(events);
    Feed(events);
    return running;
}

void Input::PreUpdate(Scene& s) {
    scene = &s;
    currentFrame = s.clock.FrameCount();
    downThisFrame = false;
    upThisFrame = false;
    lastFramePosition = position;

    std::deque<Pending> later;
    bool holdBack = false;
    for (const Pending& p : queue) {
        const bool due = p.frame < 0 || p.frame <= currentFrame;
        if (!due) {
            later.push_back(p);
            continue;
        }
        if (!holdBack && p.action == PointerAction::Up && downThisFrame) holdBack = true;
        if (holdBack) {
            later.push_back({p.action, p.screen, currentFrame + 1});
            continue;
        }
        Apply(p, currentFrame);
    }
    queue = std::move(later);
    delta = position - lastFramePosition;
}

void Input::Apply(const Pending& p, long frame) {
    switch (p.action) {
    case PointerAction::Down:
        if (held) return; // one pointer: a second press while held is ignored
        held = true;
        downThisFrame = true;
        break;
    case PointerAction::Move: break;
    case PointerAction::Up:
        if (!held) return;
        held = false;
        upThisFrame = true;
        break;
    }
    position = p.screen;
    if (onPointerEvent) onPointerEvent(PointerEvent{p.action, p.screen, frame});
}

Vec2 Input::PointerWorldPosition() const {
    const Camera* cam = scene ? Camera::Main(*scene) : nullptr;
    return cam ? cam->ScreenToWorldPoint(position) : position;
}

} // namespace figura::engine
