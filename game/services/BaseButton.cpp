/*
 * Runs a press as two chained tweens, out to the peak and back to restScale, with the button's
 * action at the end of the second. isAnimRun guards the whole run, and OnDisable undoes a run that
 * is cut short.
 */
#include "game/services/BaseButton.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenSystem.h"
#include "game/model/SoundCue.h"

namespace figura {

using namespace engine;

void BaseButton::ButtonClick() {
    if (isAnimRun) return;
    if (isSound) SoundCues::Play(SoundCue::MainButton);
    auto* tweens = GetScene().GetSystem<TweenSystem>();
    isAnimRun = true;
    restScale = GetTransform().LocalScale();
    // Without a tween system the action runs at once, with the flag cleared first so the button
    // accepts the next press.
    if (!tweens) {
        isAnimRun = false;
        completedAnimCallback.Invoke();
        return;
    }
    // The percentage applies to the current scale: 110 percent of 1.2 gives 1.32.
    const Vec2 peak{restScale.x * percentScale / 100.0f, restScale.y * percentScale / 100.0f};
    // The callbacks look the button up again through this reference, since it may be destroyed
    // while a tween runs.
    ComponentRef<BaseButton> self(this);
    const ObjectRef target = Owner().Ref();
    effect = tweens->Scale(target, peak, HALF_EFFECT_SECONDS).OnComplete([self, tweens, target] {
        BaseButton* b = self.Get();
        if (!b) return;
        b->effect = tweens->Scale(target, b->restScale, HALF_EFFECT_SECONDS).OnComplete([self] {
            BaseButton* button = self.Get();
            if (!button) return;
            button->isAnimRun = false;
            button->effect = {};
            // a screen that closed during the effect has taken its button with it
            if (button->IsActiveAndEnabled()) button->completedAnimCallback.Invoke();
        });
    });
}

void BaseButton::OnDisable() {
    if (!isAnimRun) return;
    effect.Kill();
    effect = {};
    // Without this the button would keep its partly swollen size, and the next press would take
    // that as restScale.
    GetTransform().SetLocalScale(restScale);
    isAnimRun = false;
}

void BaseButton::RegisterBindings(ComponentBindings<BaseButton>& b) {
    b.Field<&BaseButton::completedAnimCallback>("completedAnimCallback")
        .Field<&BaseButton::percentScale>("percentScale")
        .Field<&BaseButton::isSound>("isSound")
        .State<&BaseButton::isAnimRun>("isAnimRun")
        .Operation<&BaseButton::ButtonClick>("ButtonClick");
}

} // namespace figura
