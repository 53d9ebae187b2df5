#pragma once

#include "engine/assets/EventList.h"
#include "engine/ui/ListenerList.h"
#include "engine/ui/Selectable.h"

namespace figura::engine {

template <class T> class ComponentBindings;

/// An on/off switch: a click flips isOn and raises onValueChanged; `graphic` (a check mark) is shown only
/// while on.
class Toggle : public Selectable {
public:
    bool isOn = false;
    ComponentRef<Graphic> graphic;
    EventList onValueChanged;
    ListenerList<bool> listeners;

    [[nodiscard]] bool IsOn() const { return isOn; }
    /// Sets the value; raises the change only when it differs and `notify` is set.
    void SetIsOn(bool on, bool notify);
    void SetOn(bool on) { SetIsOn(on, true); }
    void OnPointerClick(const UiPointerEvent& e) override;
    void Start() override;
    void LateUpdate() override;

    static void RegisterBindings(ComponentBindings<Toggle>& b);
};

} // namespace figura::engine
