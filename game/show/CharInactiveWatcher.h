#pragma once

#include "engine/assets/ComponentBindings.h"
#include "engine/assets/EventList.h"
#include "engine/core/Component.h"
#include "game/model/CharacterModel.h"

namespace figura {

/// Raises `onCharControllerInactive` once, in the frame it sees its character placed, then stops looking.
class CharInactiveWatcher : public engine::Component {
public:
    /// The watched character; its own object's when not configured.
    engine::ComponentRef<CharacterModel> charController;
    engine::EventList onCharControllerInactive;

    void Start() override;
    void Update() override;

    template <class T> static void RegisterBindings(engine::ComponentBindings<T>& b) {
        b.template Field<&CharInactiveWatcher::charController>("charController")
            .template Field<&CharInactiveWatcher::onCharControllerInactive>("onCharControllerInactive");
    }
};

class Level_11 final : public CharInactiveWatcher {};
class Level_12 final : public CharInactiveWatcher {};
class Level_15_Sp final : public CharInactiveWatcher {};
class Level_16 final : public CharInactiveWatcher {};
class Level_18 final : public CharInactiveWatcher {};
class Level_43 final : public CharInactiveWatcher {};

} // namespace figura
