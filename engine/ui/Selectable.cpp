#include "engine/ui/Selectable.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/ui/Graphic.h"

namespace figura::engine {

Graphic* Selectable::Target() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return GetComponent<Graphic>();
}

void Selectable::OnPointerDown(const UiPointerEvent& e) {
    (void)e;
    pressed = true;
}

void Selectable::OnPointerUp(const UiPointerEvent& e) {
    (void)e;
    pressed = false;
}

void Selectable::OnDisable() { pressed = false; }

void Selectable::LateUpdate() {
    if (Graphic* g = Target()) ApplyState(*g, pressed, interactable);
}

void Selectable::ApplyState(Graphic& target, bool isPressed, bool isInteractable) {
    if (transition != Transition::ColorTint) {
        target.tint = {};
        return;
    }
    target.tint = !isInteractable ? disabledColor : (isPressed ? pressedColor : normalColor);
}

void Selectable::RegisterBindings(ComponentBindings<Selectable>& b) {
    b.Field<&Selectable::interactable>("interactable")
        .Field<&Selectable::transition>("transition")
        .Field<&Selectable::targetGraphic>("targetGraphic")
        .Field<&Selectable::normalColor>("normalColor")
        .Field<&Selectable::pressedColor>("pressedColor")
        .Field<&Selectable::disabledColor>("disabledColor")
        .Operation<&Selectable::SetInteractable>("SetInteractable");
}

} // namespace figura::engine
