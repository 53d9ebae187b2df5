/*
 * Keeps a pressed flag from pointer events and paints the matching look on a graphic every
 * LateUpdate. The handlers only store the flag. LateUpdate then finds the graphic with Target and
 * hands it to ApplyState, so a changed colour, sprite or interactable flag shows without any
 * notification.
 */
#include "engine/ui/Selectable.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/render/RenderFieldCodecs.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

namespace figura::engine {

Graphic* Selectable::Target() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    if (Graphic* g = ownGraphic.Get()) return g;
    // Searched again on each call for as long as the cached reference yields null.
    ownGraphic = ComponentRef<Graphic>(GetComponent<Graphic>());
    return ownGraphic.Get();
}

void Selectable::OnPointerDown(const UiPointerEvent& e) {
    (void)e;
    pressed = true;
}

void Selectable::OnPointerUp(const UiPointerEvent& e) {
    (void)e;
    pressed = false;
}

// A press cut short by disabling must not still show when the object is enabled again.
void Selectable::OnDisable() { pressed = false; }

void Selectable::LateUpdate() {
    if (Graphic* g = Target()) ApplyState(*g, pressed, interactable);
}

void Selectable::ApplyState(Graphic& target, bool isPressed, bool isInteractable) {
    if (transition == Transition::SpriteSwap) {
        target.tint = {};
        // Disabled wins over pressed; in the normal state the override is null and the image falls
        // back to its own sprite.
        if (auto* image = dynamic_cast<Image*>(&target))
            image->overrideSprite = !isInteractable ? disabledSprite : (isPressed ? pressedSprite : nullptr);
        swapped = true;
        return;
    }
    // Clears the override only after a swap, so one set by other code survives in the other modes.
    if (swapped)
        if (auto* image = dynamic_cast<Image*>(&target)) image->overrideSprite.reset();
    swapped = false;
    target.tint = transition == Transition::ColorTint
                      ? (!isInteractable ? disabledColor : (isPressed ? pressedColor : normalColor))
                      : Color{};
}

void Selectable::RegisterBindings(ComponentBindings<Selectable>& b) {
    b.Field<&Selectable::interactable>("interactable")
        .Field<&Selectable::transition>("transition")
        .Field<&Selectable::targetGraphic>("targetGraphic")
        .Field<&Selectable::normalColor>("normalColor")
        .Field<&Selectable::pressedColor>("pressedColor")
        .Field<&Selectable::disabledColor>("disabledColor")
        .Field<&Selectable::pressedSprite>("pressedSprite")
        .Field<&Selectable::disabledSprite>("disabledSprite")
        .Operation<&Selectable::SetInteractable>("SetInteractable");
}

} // namespace figura::engine
