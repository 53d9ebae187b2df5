#pragma once

#include "engine/core/Component.h"

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
}

/// Hides the tutorial hand of levels 1 to 3 once the player, having tapped the tutorial character, has
/// dragged it for a moment.
class TutorialChecker final : public engine::Component {
public:
    static constexpr float DRAG_SECONDS = 0.2f;

    float dragTime = 0.0f;
    bool isWithinTutorialLevels = false;
    bool hasClicked = false;

    void Update() override;
    void HasClickedTheChar() { hasClicked = true; }

    static void RegisterBindings(engine::ComponentBindings<TutorialChecker>& b);
};

} // namespace figura
