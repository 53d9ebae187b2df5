/*
 * Plays an ending animation on each character and hangs the rest of the scene on its end.
 * `OnFirstAnimationComplete` starts the sound, the ending object, the picture fade and "ending_0"
 * together, then `StartNextAnimations` waits for the time to leave. That wait is worked out from
 * the length of "ending_0", so it follows the animation. Every listed character whose animation
 * starts runs this chain for itself, shared steps included.
 */
#include "game/show/LevelEndAnim_8.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/tween/TweenSystem.h"
#include "game/show/EndingTweens.h"
#include "game/show/SoundManager.h"

#include <algorithm>
#include <cmath>

namespace figura {

using namespace engine;

// A length of 2.5 s gives a wait of 1.8 s, while 0.5 s gives -0.2 and so 0. The finite test is
// there for an infinite length, which `max` alone would let through.
float LevelEndAnim_8::LeaveWait(float ending0Seconds) {
    const float wait = ending0Seconds - LEAVE_BEFORE_END;
    // a short or missing "ending_0" leaves at once rather than waiting a negative time
    return std::isfinite(wait) ? std::max(0.0f, wait) : 0.0f;
}

void LevelEndAnim_8::PlaySpecialEndAnim() {
    // Walks a copy, so a change to the list during the calls can't upset the loop.
    const auto skeletons = skeletonAnimations;
    for (const auto& ref : skeletons)
        if (SkeletonAnimation* k = ref.Get()) PlayAnimationSequence(*k);
}

void LevelEndAnim_8::PlayAnimationSequence(SkeletonAnimation& skeleton) {
    TrackEntry* e = skeleton.SetAnimation(0, firstRequestedAnimName, false);
    // With no entry there is no end to react to, so this character's chain stops here.
    if (!e) return;
    e->SetDelay(ANIM_DELAY);
    const ComponentRef<LevelEndAnim_8> self(this);
    const ComponentRef<SkeletonAnimation> who(&skeleton);
    e->onComplete = [self, who](TrackEntry&) {
        LevelEndAnim_8* me = self.Get();
        SkeletonAnimation* k = who.Get();
        if (me && k) me->OnFirstAnimationComplete(*k);
    };
}

void LevelEndAnim_8::OnFirstAnimationComplete(SkeletonAnimation& skeleton) {
    if (SoundManager* sm = SoundManager::instance; sm && !sm->levelStartholderList.empty())
        sm->PlayAudioClip(sm->levelStartholderList.front());
    ActivateAndFadeInObjects();
    TweenSystem& tweens = EndingTweens(GetScene());
    const ComponentRef<LevelEndAnim_8> self(this);
    TweenHandle pictures = tweens.Sequence(Owner().Ref());
    // Every fade is inserted at 0, so they run side by side and the sequence lasts 0.1 s for one
    // picture or ten.
    for (const auto& ref : spriteRenderers)
        if (SpriteRenderer* s = ref.Get()) pictures.Insert(0.0f, FadeSprite(tweens, *s, 0.0f, PICTURES_SECONDS));
    pictures.OnComplete([self] {
        if (LevelEndAnim_8* me = self.Get()) me->ActivateAndFadeInObjects();
    });
    // Stays 0 without a second figure or without "ending_0", and the character then leaves with no
    // wait.
    float ending0 = 0.0f;
    if (SkeletonAnimation* second = secondrayObjectSkeletonAnim.Get())
        if (const TrackEntry* e = second->SetAnimation(0, "ending_0", false)) ending0 = e->Duration();
    StartRoutine(StartNextAnimations(&skeleton, LeaveWait(ending0)));
}

void LevelEndAnim_8::ActivateAndFadeInObjects() {
    GameObject* o = FindNamed(objectsToActivate, objectNameCriteria);
    if (!o) return;
    o->SetActive(true);
    SpriteRenderer* s = o->GetComponent<SpriteRenderer>();
    // An object without a sprite is simply on, with no fade.
    if (!s) return;
    s->SetAlpha(0.0f);
    FadeSprite(EndingTweens(GetScene()), *s, 1.0f, fadeDuration);
}

// Takes a ref by value because the routine outlives the call that started it, and the character
// may be gone after the wait.
Routine LevelEndAnim_8::StartNextAnimations(ComponentRef<SkeletonAnimation> skeleton, float delay) {
    co_await WaitForSeconds(delay);
    SkeletonAnimation* k = skeleton.Get();
    if (!k) co_return;
    k->SetAnimation(0, secondRequestedAnimName, true);
    if (SkeletonAnimation* second = secondrayObjectSkeletonAnim.Get()) {
        second->SetAnimation(0, "ending_1", true);
        // carried off by the character
        second->Owner().SetParent(&k->Owner(), true);
    }
    ExtraCall.Invoke();
    // The handlers of `ExtraCall` may have removed the character, so it is looked up again before
    // it is moved.
    if ((k = skeleton.Get()) == nullptr) co_return;
    GameObject& who = k->Owner();
    // The second figure is already a child by now, so this one move takes both: a character at (1,
    // 0) ends at (5, 4).
    MoveInLevel(EndingTweens(GetScene()), who, who.transform.Position() + LEAVE_BY, LEAVE_SECONDS)
        .SetEase(Ease::Linear);
}

void LevelEndAnim_8::RegisterBindings(ComponentBindings<LevelEndAnim_8>& b) {
    b.Field<&LevelEndAnim_8::skeletonAnimations>("skeletonAnimations")
        .Field<&LevelEndAnim_8::spriteRenderers>("spriteRenderers")
        .Field<&LevelEndAnim_8::objectsToActivate>("objectsToActivate")
        .Field<&LevelEndAnim_8::objectNameCriteria>("objectNameCriteria")
        .Field<&LevelEndAnim_8::firstRequestedAnimName>("firstRequestedAnimName")
        .Field<&LevelEndAnim_8::secondRequestedAnimName>("secondRequestedAnimName")
        .Field<&LevelEndAnim_8::ExtraCall>("ExtraCall")
        .Field<&LevelEndAnim_8::fadeDuration>("fadeDuration")
        .Field<&LevelEndAnim_8::secondrayObjectSkeletonAnim>("secondrayObjectSkeletonAnim")
        .Operation<&LevelEndAnim_8::PlaySpecialEndAnim>("PlaySpecialEndAnim");
}

} // namespace figura
