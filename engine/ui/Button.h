#pragma once

#include "engine/assets/EventList.h"
#include "engine/ui/ListenerList.h"
#include "engine/ui/Selectable.h"

namespace figura::engine {

template <class T> class ComponentBindings;

/// A clickable element: a press and a release over it raise onClick (configured calls first, then code
/// listeners), only while interactable.
class Button : public Selectable {
public:
    EventList onClick;
    ListenerList<> listeners;

    /// Raises the click as if tapped (scripted input), if the button is active and interactable.
    void Click();
    void OnPointerClick(const UiPointerEvent& e) override;

    static void RegisterBindings(ComponentBindings<Button>& b);
};

} // namespace figura::engine
