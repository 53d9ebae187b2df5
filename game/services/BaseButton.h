#pragma once

#include "engine/assets/EventList.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tween/TweenHandle.h"

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
}

/// A short press effect on a button: the button sound, a 0.05 s swell to `percentScale` and back, and only then
/// the button's action. Presses during the effect are ignored, so a double tap runs the action once.
class BaseButton final : public engine::Component {
public:
    /// The button's action, run once the effect is over.
    engine::EventList completedAnimCallback;
    /// Size at the peak of the effect, in percent of the button's size.
    float percentScale = 110.0f;
    bool isAnimRun = false;
    /// Play the main button sound on a press.
    bool isSound = true;

    static constexpr float HALF_EFFECT_SECONDS = 0.05f;

    /// The press handler, bound to the button's click.
    void ButtonClick();
    /// A closed screen must not keep a half-run effect: the next press would be ignored for good.
    void OnDisable() override;

    static void RegisterBindings(engine::ComponentBindings<BaseButton>& b);

private:
    engine::TweenHandle effect;
    engine::Vec2 restScale{1.0f, 1.0f};
};

} // namespace figura
