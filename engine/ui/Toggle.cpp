/*
 * Adds an on/off value to the press handling of its base class, flipped by a click, and keeps a
 * second graphic enabled only while the value is on.
 */
#include "engine/ui/Toggle.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/ui/Graphic.h"

namespace figura::engine {

void Toggle::SetIsOn(bool on, bool notify) {
    if (on == isOn) return;
    // Stored before the callbacks run, so they read the new value, and setting that same value
    // from one of them returns at once.
    isOn = on;
    if (Graphic* g = graphic.Get()) g->SetEnabled(isOn);
    if (!notify) return;
    onValueChanged.Invoke();
    listeners.Invoke(isOn);
}

void Toggle::OnPointerClick(const UiPointerEvent& e) {
    (void)e;
    if (IsActiveAndEnabled() && interactable) SetIsOn(!isOn, true);
}

void Toggle::Start() {
    if (Graphic* g = graphic.Get()) g->SetEnabled(isOn);
}

void Toggle::LateUpdate() {
    Selectable::LateUpdate();
    // Catches code that writes isOn directly instead of calling SetIsOn.
    if (Graphic* g = graphic.Get(); g && g->Enabled() != isOn) g->SetEnabled(isOn);
}

void Toggle::RegisterBindings(ComponentBindings<Toggle>& b) {
    b.Inherit<Selectable>()
        .Field<&Toggle::isOn>("isOn")
        .Field<&Toggle::graphic>("graphic")
        .Field<&Toggle::onValueChanged>("onValueChanged")
        .Operation<&Toggle::SetOn>("SetIsOn");
}

} // namespace figura::engine
