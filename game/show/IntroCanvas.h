#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace figura {

namespace engine {
class RectTransform;
template <class T> class ComponentBindings;
} // namespace engine

/// Fits the intro's interface to narrow screens: a narrow screen matches the canvas to its width, and on
/// the levels whose skip button would meet the top of the scene it lifts the button. Main thread only.
class IntroCanvas final : public engine::Component {
public:
    static constexpr float NARROW_ASPECT = 0.56f; ///< width / height
    static constexpr float LIFT_UNITS = 250.0f;   ///< canvas units at a (hypothetical) zero-width screen

    engine::ComponentRef<engine::RectTransform> skipBtn; ///< may be none

    void Start() override;
    /// Whether a level's skip button is lifted on narrow screens.
    [[nodiscard]] static bool IsCalibratedLevel(int levelId);

    static void RegisterBindings(engine::ComponentBindings<IntroCanvas>& b);
};

} // namespace figura
