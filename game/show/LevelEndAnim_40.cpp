/*
 * Starts two sets of fades at the same moment that don't wait for each other. The pictures' fades
 * end by switching the ending object on, the skeletons' fades end in `PlayAnimationSequence`, and
 * the two meet only in `objectsToActivate`. Both sets are therefore needed for the full scene:
 * pictures to show the object, characters to raise `ExtraCall` and animate it.
 */
#include "game/show/LevelEndAnim_40.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/tween/TweenSystem.h"
#include "game/show/EndingTweens.h"

namespace figura {

using namespace engine;

void LevelEndAnim_40::Start() { EndingTweens(GetScene()); }

void LevelEndAnim_40::PlaySpecialEndAnim() {
    TweenSystem& tweens = EndingTweens(GetScene());
    const ComponentRef<LevelEndAnim_40> self(this);
    for (const auto& ref : spriteRenderers)
        if (SpriteRenderer* s = ref.Get())
            FadeSprite(tweens, *s, 0.0f, fadeDuration).SetLink(Owner().Ref()).OnComplete([self] {
                LevelEndAnim_40* me = self.Get();
                // A component that has gone and an object that has gone both end up as null here,
                // so one test covers them.
                if (GameObject* o = me ? me->objectsToActivate.Get() : nullptr) o->SetActive(true);
            });
    for (const auto& ref : skeletonAnimations)
        if (SkeletonAnimation* k = ref.Get())
            FadeOutSkeleton(tweens, *k, fadeDuration).SetLink(Owner().Ref()).OnComplete([self] {
                if (LevelEndAnim_40* me = self.Get()) me->PlayAnimationSequence();
            });
}

void LevelEndAnim_40::PlayAnimationSequence() {
    // Raised before the checks, so a missing object, skeleton or animation stops only the
    // animation part.
    ExtraCall.Invoke();
    SkeletonAnimation* k = SkeletonOf(objectsToActivate.Get());
    TrackEntry* first = k ? k->SetAnimation(0, firstAnimName, false) : nullptr;
    if (!first) return;
    const ComponentRef<LevelEndAnim_40> self(this);
    const ComponentRef<SkeletonAnimation> who(k);
    // once: the looped entry that follows is a new entry without this handler
    first->onComplete = [self, who](TrackEntry&) {
        LevelEndAnim_40* me = self.Get();
        SkeletonAnimation* s = who.Get();
        // The second name is read when the first animation ends, so the value held at that moment
        // counts.
        if (me && s) s->SetAnimation(0, me->secondAnimName, true);
    };
}

void LevelEndAnim_40::RegisterBindings(ComponentBindings<LevelEndAnim_40>& b) {
    b.Field<&LevelEndAnim_40::skeletonAnimations>("skeletonAnimations")
        .Field<&LevelEndAnim_40::spriteRenderers>("spriteRenderers")
        .Field<&LevelEndAnim_40::objectsToActivate>("objectsToActivate")
        .Field<&LevelEndAnim_40::firstAnimName>("firstAnimName")
        .Field<&LevelEndAnim_40::secondAnimName>("secondAnimName")
        .Field<&LevelEndAnim_40::ExtraCall>("ExtraCall")
        .Field<&LevelEndAnim_40::fadeDuration>("fadeDuration")
        .Operation<&LevelEndAnim_40::PlaySpecialEndAnim>("PlaySpecialEndAnim");
}

} // namespace figura
