/*
 * Polls the pointer once per frame and turns it into press, hold, release and swipe events. Update
 * stores the new positions and times before it raises anything, so handlers read current values.
 * On held frames CheckSwipe then compares the new screen position with the one kept from the frame
 * before.
 */
#include "game/select/InputManager.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/input/Input.h"

#include <cmath>

namespace figura {

using namespace engine;

void InputManager::Raise(const EventList& list, InputGesture gesture) {
    list.Invoke();
    gestureListeners.Invoke(gesture);
}

Vec2 InputManager::MousePosToWorld() const {
    const Input* input = GetScene().GetSystem<Input>();
    // Without an Input system the result is a default Vec2, which a caller can't tell from a real
    // point.
    return input ? input->PointerWorldPosition() : Vec2{};
}

void InputManager::Update() {
    const Input* input = GetScene().GetSystem<Input>();
    if (!input) return;
    if (input->GetPointerDown()) {
        initialWorldFingerDown = input->PointerWorldPosition();
        fingerDown = input->PointerScreenPosition();
        // Both points start equal, so the first held frame measures its move from the press.
        fingerUp = fingerDown;
        fingerDownTime = Time();
        Raise(OnMouseDown, InputGesture::MouseDown);
    } else if (input->GetPointer()) {
        runtimeWorldFingerDown = input->PointerWorldPosition();
        fingerDown = input->PointerScreenPosition();
        // Refreshed on held frames, so its difference to fingerDownTime is how long the press has
        // lasted.
        fingerUpTime = Time();
        Raise(OnMouseEnter, InputGesture::MouseEnter);
        CheckSwipe();
    } else if (input->GetPointerUp()) {
        Raise(OnMouseUp, InputGesture::MouseUp);
    }
}

void InputManager::CheckSwipe() {
    // Past the time window the reference point stays as it is; the next press resets it.
    if (fingerUpTime - fingerDownTime > static_cast<double>(timeThreshold)) return;
    const float dx = fingerDown.x - fingerUp.x;
    // The axes are tested separately, so one diagonal move can raise two swipes. Moving from x 100
    // to 115 gives dx 15, above the default 10: a swipe right.
    if (std::fabs(dx) > swipeThreshold)
        Raise(dx > 0.0f ? OnSwipeRight : OnSwipeLeft, dx > 0.0f ? InputGesture::SwipeRight : InputGesture::SwipeLeft);
    // screen y grows downwards: a finger moving up has a negative delta
    const float dy = fingerUp.y - fingerDown.y;
    if (std::fabs(dy) > swipeThreshold)
        Raise(dy > 0.0f ? OnSwipeUp : OnSwipeDown, dy > 0.0f ? InputGesture::SwipeUp : InputGesture::SwipeDown);
    // The next frame then measures only its own move, so one long quick drag can raise a swipe on
    // several frames.
    fingerUp = fingerDown;
}

void InputManager::RegisterBindings(ComponentBindings<InputManager>& b) {
    b.Field<&InputManager::swipeThreshold>("swipeThreshold")
        .Field<&InputManager::timeThreshold>("timeThreshold")
        .Field<&InputManager::OnSwipeLeft>("OnSwipeLeft")
        .Field<&InputManager::OnSwipeRight>("OnSwipeRight")
        .Field<&InputManager::OnSwipeUp>("OnSwipeUp")
        .Field<&InputManager::OnSwipeDown>("OnSwipeDown")
        .Field<&InputManager::OnMouseDown>("OnMouseDown")
        .Field<&InputManager::OnMouseEnter>("OnMouseEnter")
        .Field<&InputManager::OnMouseUp>("OnMouseUp")
        .State<&InputManager::fingerDown>("fingerDown")
        .State<&InputManager::fingerUp>("fingerUp")
        .State<&InputManager::fingerDownTime>("fingerDownTime")
        .State<&InputManager::fingerUpTime>("fingerUpTime")
        .State<&InputManager::initialWorldFingerDown>("initialWorldFingerDown")
        .State<&InputManager::runtimeWorldFingerDown>("runtimeWorldFingerDown")
        .Operation<&InputManager::CheckSwipe>("CheckSwipe");
}

} // namespace figura
