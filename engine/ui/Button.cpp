/*
 * Routes pointer and scripted clicks through one gate to the button's subscribers.
 */
#include "engine/ui/Button.h"

#include "engine/assets/ComponentRegistry.h"

namespace figura::engine {

void Button::Click() {
    if (!IsActiveAndEnabled() || !interactable) return;
    onClick.Invoke();
    // Still runs when an onClick call has just disabled the button, as the gate is not rechecked.
    listeners.Invoke();
}

void Button::OnPointerClick(const UiPointerEvent& e) {
    (void)e;
    Click();
}

void Button::RegisterBindings(ComponentBindings<Button>& b) {
    b.Inherit<Selectable>().Field<&Button::onClick>("onClick").Operation<&Button::Click>("Click");
}

} // namespace figura::engine
