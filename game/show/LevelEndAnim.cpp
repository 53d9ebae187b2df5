/*
 * Runs a closing scene as a chain of tween and animation callbacks. The end of a picture's fade
 * shows the named object, the end of that object's fade-in raises `ExtraCall` and starts the
 * characters' first animation, and the end of that animation starts the loop and the walk. The
 * skeletons' own fade-out has no callback, so it is the pictures that carry the scene on.
 */
#include "game/show/LevelEndAnim.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/tween/TweenSystem.h"
#include "game/show/EndingTweens.h"
#include "game/show/SoundManager.h"

namespace figura {

using namespace engine;

void LevelEndAnim::Start() { EndingTweens(GetScene()); }

void LevelEndAnim::PlaySpecialEndAnim() {
    TweenSystem& tweens = EndingTweens(GetScene());
    // The callbacks hold a ref and not `this`, so a component that has gone before a fade ends is
    // caught by the null check.
    const ComponentRef<LevelEndAnim> self(this);
    for (const auto& ref : spriteRenderers)
        if (SpriteRenderer* s = ref.Get())
            FadeSprite(tweens, *s, 0.0f, FADE_SECONDS).SetLink(Owner().Ref()).OnComplete([self] {
                if (LevelEndAnim* me = self.Get()) me->ActivateAndFadeInObjects();
            });
    // Starts from the present alpha, so a character at 0.5 fades from 0.5 to 0 without first
    // jumping to opaque.
    for (const auto& ref : skeletonAnimations)
        if (SkeletonAnimation* k = ref.Get()) TweenTint(tweens, *k, {1, 1, 1, k->Tint().a}, {1, 1, 1, 0}, FADE_SECONDS);
}

void LevelEndAnim::ActivateAndFadeInObjects() {
    if (GameObject* o = FindNamed(objectsToActivate, objectNameCriteria)) ActivateAndFadeIn(*o);
}

void LevelEndAnim::ActivateAndFadeIn(GameObject& obj) {
    obj.SetActive(true);
    SpriteRenderer* s = obj.GetComponent<SpriteRenderer>();
    // An object without a sprite is still switched on, but `ExtraCall` and the character
    // animations hang on the fade below and don't follow.
    if (!s) return;
    s->SetAlpha(0.0f);
    const ComponentRef<LevelEndAnim> self(this);
    FadeSprite(EndingTweens(GetScene()), *s, 1.0f, FADE_SECONDS).SetLink(Owner().Ref()).OnComplete([self] {
        LevelEndAnim* me = self.Get();
        if (!me) return;
        me->ExtraCall.Invoke();
        // the list may change under the calls: walk a copy
        const auto skeletons = me->skeletonAnimations;
        for (const auto& ref : skeletons)
            if (SkeletonAnimation* k = ref.Get()) me->PlayAnimationSequence(*k);
    });
}

void LevelEndAnim::PlayAnimationSequence(SkeletonAnimation& skeletonAnimation) {
    const ComponentRef<LevelEndAnim> self(this);
    const ComponentRef<SkeletonAnimation> who(&skeletonAnimation);
    if (TrackEntry* e = skeletonAnimation.SetAnimation(0, firstRequestedAnimName, false)) {
        e->SetDelay(ANIM_DELAY);
        e->onComplete = [self, who](TrackEntry&) {
            LevelEndAnim* me = self.Get();
            SkeletonAnimation* k = who.Get();
            if (me && k) me->OnFirstAnimationComplete(*k);
        };
    }
    // the faded characters come back as their ending animation starts
    TweenSystem& tweens = EndingTweens(GetScene());
    // A tween of no length from white to white serves as a delayed set: after 0.8 s it makes every
    // listed skeleton opaque, not just the one passed in.
    for (const auto& ref : skeletonAnimations)
        if (SkeletonAnimation* k = ref.Get())
            TweenTint(tweens, *k, {1, 1, 1, 1}, {1, 1, 1, 1}, 0.0f).SetDelay(ANIM_DELAY);
}

void LevelEndAnim::OnFirstAnimationComplete(SkeletonAnimation& skeletonAnimation) {
    skeletonAnimation.SetAnimation(0, secondRequestedAnimName, true);
    GameObject& who = skeletonAnimation.Owner();
    // The target is taken from where the character stands now: from x = 2 it walks to x = -3 in 1
    // s. Each character has its own walk, so the laugh is asked for once per character.
    MoveInLevel(EndingTweens(GetScene()), who, who.transform.Position() + WALK_BY, WALK_SECONDS)
        .SetEase(Ease::Linear)
        .OnStart([] {
            if (SoundManager* sm = SoundManager::instance) sm->PlayListWinLaughSounds();
        });
}

void LevelEndAnim::RegisterBindings(ComponentBindings<LevelEndAnim>& b) {
    b.Field<&LevelEndAnim::skeletonAnimations>("skeletonAnimations")
        .Field<&LevelEndAnim::spriteRenderers>("spriteRenderers")
        .Field<&LevelEndAnim::objectsToActivate>("objectsToActivate")
        .Field<&LevelEndAnim::objectNameCriteria>("objectNameCriteria")
        .Field<&LevelEndAnim::firstRequestedAnimName>("firstRequestedAnimName")
        .Field<&LevelEndAnim::secondRequestedAnimName>("secondRequestedAnimName")
        .Field<&LevelEndAnim::ExtraCall>("ExtraCall")
        .Operation<&LevelEndAnim::PlaySpecialEndAnim>("PlaySpecialEndAnim");
}

} // namespace figura
