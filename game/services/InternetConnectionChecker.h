#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
}

/// Watches the network for the whole run and shows a "no internet" popup while none is reachable: checked
/// every 15 s while connected, every 2 s while not. The popup never blocks play; the game works offline.
class InternetConnectionChecker final : public engine::Component {
public:
    /// Shown while there is no connection.
    engine::ObjectRef connectionPopUpStatus;
    bool popUpActive = false;

    static constexpr float CONNECTED_CHECK_SECONDS = 15.0f;
    static constexpr float DISCONNECTED_CHECK_SECONDS = 2.0f;

    void Start() override;
    void OnEnable() override;

    /// True when the machine reports a usable network (or the settings or driver force it).
    [[nodiscard]] bool HasInternetConnection() const;
    void ShowNoInternetMessage(bool show);

    static void RegisterBindings(engine::ComponentBindings<InternetConnectionChecker>& b);

private:
    engine::Routine Watch();
    bool started = false;
};

} // namespace figura
