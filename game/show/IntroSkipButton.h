#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
}

/// Shows the intro's skip button only when the level has been launched before. Main thread only.
class IntroSkipButton final : public engine::Component {
public:
    engine::ObjectRef skipIntroButton; ///< may be none

    void Start() override;
    /// Takes the button away once the characters are home: a second skip would reset their poses.
    void HideSkipButton();

    static void RegisterBindings(engine::ComponentBindings<IntroSkipButton>& b);
};

} // namespace figura
