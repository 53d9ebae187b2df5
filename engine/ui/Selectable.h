#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/ui/PointerHandler.h"

namespace figura::engine {

template <class T> class ComponentBindings;
class Graphic;

/// How a button shows normal, pressed and disabled.
enum class Transition { None = 0, ColorTint = 1, SpriteSwap = 2 };

/// Base of buttons and toggles: interactable flag, press state and its look on the target graphic.
class Selectable : public Component, public IPointerHandler {
public:
    bool interactable = true;
    Transition transition = Transition::ColorTint;
    /// The graphic that shows the state; none means the first Graphic on this object.
    ComponentRef<Graphic> targetGraphic;
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    /// Sprite swap: shown on the target Image while pressed / not interactable (none keeps its sprite).
    std::shared_ptr<const Sprite> pressedSprite;
    std::shared_ptr<const Sprite> disabledSprite;

    [[nodiscard]] bool IsPressed() const { return pressed; }
    [[nodiscard]] bool IsInteractable() const { return interactable; }
    void SetInteractable(bool on) { interactable = on; }

    [[nodiscard]] bool AcceptsPointer() const override { return interactable; }
    void OnPointerDown(const UiPointerEvent& e) override;
    void OnPointerUp(const UiPointerEvent& e) override;
    void OnDisable() override;
    void LateUpdate() override;

    static void RegisterBindings(ComponentBindings<Selectable>& b);

protected:
    [[nodiscard]] Graphic* Target() const;
    virtual void ApplyState(Graphic& target, bool isPressed, bool isInteractable);

private:
    bool pressed = false;
    bool swapped = false;                     // an override sprite may be set on the target
    mutable ComponentRef<Graphic> ownGraphic; // found once, no type search per frame
};

} // namespace figura::engine
