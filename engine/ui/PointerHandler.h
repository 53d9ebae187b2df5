#pragma once

#include "engine/core/Math.h"

namespace figura::engine {

class GameObject;

/// What a pointer handler is told (screen pixels, y down).
struct UiPointerEvent {
    Vec2 position{};
    Vec2 pressPosition{};
    /// Movement since the last event of this press.
    Vec2 delta{};
    GameObject* pressed = nullptr; ///< the object the press landed on (may be null)
};

/// Press, release and click on an interface element. A component implements it next to Component; the
/// event system finds it on the hit object or its nearest ancestor that has one.
class IPointerHandler {
public:
    virtual ~IPointerHandler() = default;
    /// False: the handler is skipped (a disabled button), and the search goes on upwards.
    [[nodiscard]] virtual bool AcceptsPointer() const { return true; }
    virtual void OnPointerDown(const UiPointerEvent& e) { (void)e; }
    /// The press ended (released anywhere, or taken over by a drag).
    virtual void OnPointerUp(const UiPointerEvent& e) { (void)e; }
    /// Released over the same handler the press started on, without a drag in between.
    virtual void OnPointerClick(const UiPointerEvent& e) { (void)e; }
};

/// Dragging; begins once the pointer has moved past the event system's drag threshold.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    /// Told on every press that lands inside it (stops inertia).
    virtual void OnInitializeDrag(const UiPointerEvent& e) { (void)e; }
    virtual void OnBeginDrag(const UiPointerEvent& e) { (void)e; }
    virtual void OnDrag(const UiPointerEvent& e) { (void)e; }
    virtual void OnEndDrag(const UiPointerEvent& e) { (void)e; }
};

} // namespace figura::engine
