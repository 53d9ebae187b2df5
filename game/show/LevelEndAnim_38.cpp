/*
 * Links a joint fade-out, an ending object's two animations and a second figure's flight. The
 * completion of the fade leads to `OnEndingObjectShown`, and the end of "fly" starts the routine
 * that `PolicemanAnim` can also start directly. Whatever runs later finds its component or object
 * again through a ref, as either may have gone meanwhile.
 */
#include "game/show/LevelEndAnim_38.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/tween/TweenSystem.h"
#include "game/show/EndingTweens.h"

namespace figura {

using namespace engine;

void LevelEndAnim_38::Start() { EndingTweens(GetScene()); }

void LevelEndAnim_38::PlaySpecialEndAnim() {
    const ComponentRef<LevelEndAnim_38> self(this);
    // The fades share one completion, so the ending object comes on once however many pictures
    // there are.
    FadeOutTogether(EndingTweens(GetScene()), spriteRenderers, skeletonAnimations, fadeDuration, fadeDuration,
                    Owner().Ref())
        .OnComplete([self] {
            if (LevelEndAnim_38* me = self.Get()) me->OnEndingObjectShown();
        });
}

void LevelEndAnim_38::OnEndingObjectShown() {
    GameObject* o = objectsToActivate.Get();
    if (!o) return;
    o->SetActive(true);
    SkeletonAnimation* k = SkeletonOf(o);
    // Without a skeleton the object just stays on: "loop", `ExtraCall` and the flight all wait for
    // the end of "fly".
    if (!k) return;
    TrackEntry* fly = k->SetAnimation(0, "fly", false);
    if (!fly) return;
    const ComponentRef<LevelEndAnim_38> self(this);
    const ComponentRef<SkeletonAnimation> who(k);
    fly->onComplete = [self, who](TrackEntry&) {
        LevelEndAnim_38* me = self.Get();
        if (!me) return;
        if (SkeletonAnimation* s = who.Get()) s->SetAnimation(0, "loop", true);
        me->ExtraCall.Invoke();
        me->StartRoutine(me->DelayedAnimationAndMovement(FLIGHT_DELAY));
    };
}

void LevelEndAnim_38::PolicemanAnim() { StartRoutine(DelayedAnimationAndMovement(FLIGHT_DELAY)); }

Routine LevelEndAnim_38::DelayedAnimationAndMovement(float delay) {
    co_await WaitForSeconds(delay);
    SkeletonAnimation* k = extraSkeletonAnimation.Get();
    if (!k) co_return;
    k->SetAnimation(0, "z-s4-38-3-ending-win", true);
    const ObjectRef figure = k->Owner().Ref();
    // Kept for the hover as well: a figure at y = 1 climbs to 3.7, then moves between 3.7 and 3.9.
    const Vec2 end = k->Owner().transform.Position() + Vec2{0.0f, CLIMB};
    TweenSystem& tweens = EndingTweens(GetScene());
    const TweenHandle climb = MoveInLevel(tweens, k->Owner(), end, CLIMB_SECONDS).SetEase(Ease::Linear);
    // The wait ends once the tween is no longer active, whatever the reason, so the figure is
    // looked up again afterwards.
    co_await WaitUntil([climb] { return !climb.IsActive(); });
    GameObject* f = figure.Get();
    if (!f) co_return;
    // One pass takes 1 + 1 + 0.2 = 2.2 s and the loop has no end.
    tweens.Sequence(figure)
        .Append(MoveYInLevel(tweens, *f, end.y + HOVER, HOVER_SECONDS).SetEase(Ease::InOutSine))
        .Append(MoveYInLevel(tweens, *f, end.y, HOVER_SECONDS).SetEase(Ease::InOutSine))
        .AppendInterval(HOVER_REST)
        .SetLoops(-1, LoopType::Yoyo);
}

void LevelEndAnim_38::RegisterBindings(ComponentBindings<LevelEndAnim_38>& b) {
    b.Field<&LevelEndAnim_38::skeletonAnimations>("skeletonAnimations")
        .Field<&LevelEndAnim_38::spriteRenderers>("spriteRenderers")
        .Field<&LevelEndAnim_38::objectsToActivate>("objectsToActivate")
        .Field<&LevelEndAnim_38::ExtraCall>("ExtraCall")
        .Field<&LevelEndAnim_38::fadeDuration>("fadeDuration")
        .Field<&LevelEndAnim_38::extraSkeletonAnimation>("extraSkeletonAnimation")
        .Operation<&LevelEndAnim_38::PolicemanAnim>("PolicemanAnim")
        .Operation<&LevelEndAnim_38::PlaySpecialEndAnim>("PlaySpecialEndAnim");
}

} // namespace figura
