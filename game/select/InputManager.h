#pragma once

#include "engine/assets/EventList.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/ListenerList.h"

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
}

/// What InputManager raised, for code listeners (the configured events carry no argument).
enum class InputGesture { MouseDown, MouseEnter, MouseUp, SwipeLeft, SwipeRight, SwipeUp, SwipeDown };

/// Touch utility of the level select screen: follows the primary pointer every frame and raises events on
/// press, on every held frame and on release, and for quick swipes: a move of more than `swipeThreshold`
/// pixels along an axis from one frame to the next, within `timeThreshold` seconds of the press. Times are
/// the engine clock's. Screen positions are pixels with y down; moving the finger up is a swipe up.
class InputManager final : public engine::Component {
public:
    /// Screen pixels.
    float swipeThreshold = 10.0f;
    /// Seconds after the press during which moves count as swipes.
    float timeThreshold = 0.3f;
    engine::EventList OnSwipeLeft;
    engine::EventList OnSwipeRight;
    engine::EventList OnSwipeUp;
    engine::EventList OnSwipeDown;
    engine::EventList OnMouseDown;
    /// Every held frame after the press frame.
    engine::EventList OnMouseEnter;
    engine::EventList OnMouseUp;
    /// Raised with each configured event, after it.
    engine::ListenerList<InputGesture> gestureListeners;

    /// The pointer's latest screen position.
    engine::Vec2 fingerDown;
    /// Clock seconds of the press.
    double fingerDownTime = 0.0;
    /// The pointer's screen position on the previous frame.
    engine::Vec2 fingerUp;
    /// Clock seconds of the latest held frame.
    double fingerUpTime = 0.0;
    /// World point of the press (main camera).
    engine::Vec2 initialWorldFingerDown;
    /// World point of the latest held frame.
    engine::Vec2 runtimeWorldFingerDown;

    void Update() override;
    void CheckSwipe();
    /// The pointer's world point; the third component of the original (80) has no meaning in 2D.
    [[nodiscard]] engine::Vec2 MousePosToWorld() const;

    /// First component T on an object under the press point (`runtime` false) or the latest held point.
    template <class T> [[nodiscard]] T* GetTouchObject(bool runtime) {
        return GetTouchObject<T>(runtime ? runtimeWorldFingerDown : initialWorldFingerDown);
    }
    /// First component T on an object whose collider contains `worldPos`, in the physics world's order.
    template <class T> [[nodiscard]] T* GetTouchObject(engine::Vec2 worldPos) {
        auto* physics = GetScene().GetSystem<engine::PhysicsWorld>();
        if (!physics) return nullptr;
        for (engine::Collider2D* hit : physics->OverlapPoint(worldPos))
            if (T* t = hit->Owner().GetComponent<T>()) return t;
        return nullptr;
    }

    static void RegisterBindings(engine::ComponentBindings<InputManager>& b);

private:
    void Raise(const engine::EventList& list, InputGesture gesture);
};

} // namespace figura
