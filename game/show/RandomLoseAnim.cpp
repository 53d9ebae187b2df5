/*
 * Picks one index at random, plays the animations of that index on two skeletons and reports when
 * the girl's first pass ends. PlayRandomLoseAnimation subscribes to both skeletons before it
 * starts the loops, and each completion handler drops its own subscription. OnDestroy drops
 * whatever is still held.
 */
#include "game/show/RandomLoseAnim.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "game/show/RandomWinAnim.h"

namespace figura {

using namespace engine;

namespace {
void LoopWithoutBlend(SkeletonAnimation* skeleton, const std::string& name) {
    if (!skeleton) return;
    if (TrackEntry* e = skeleton->SetAnimation(0, name, true)) e->mixDuration = 0.0f;
}
} // namespace

void RandomLoseAnim::Subscribe(Subscription& s, SkeletonAnimation* skeleton,
                               void (RandomLoseAnim::*handler)(TrackEntry&)) {
    // Each slot holds one listener at most, so a replay before the last one finished does not
    // leave two.
    Unsubscribe(s);
    AnimationState* state = skeleton ? skeleton->State() : nullptr;
    if (!state) return;
    ComponentRef<RandomLoseAnim> self(this);
    s.skeleton = skeleton;
    s.id = state->Listen(TrackEventType::Complete, [self, handler](TrackEntry& e) {
        // The listener lives in the skeleton's state, which can outlast this component, so it goes
        // through a reference instead of a raw pointer.
        if (RandomLoseAnim* me = self.Get()) (me->*handler)(e);
    });
}

void RandomLoseAnim::Unsubscribe(Subscription& s) {
    if (s.id == 0) return;
    if (SkeletonAnimation* sk = s.skeleton.Get())
        if (AnimationState* state = sk->State()) state->Unlisten(s.id);
    // Clearing the slot resets its id to zero, so calling this again does nothing.
    s = {};
}

void RandomLoseAnim::PlayRandomLoseAnimation() {
    if (loseAnimationsGirl.empty()) {
        Log::Warn("RandomLoseAnim on \"{}\": no lose animations for the girl; nothing plays", Owner().Name());
        return;
    }
    // The girl's list alone sets the range of the draw; the boy's list may be shorter and is
    // checked on its own below.
    const int i = GetScene().random.Range(0, static_cast<int>(loseAnimationsGirl.size()));
    // These events go out before either skeleton changes, so their handlers still see the earlier
    // animations. An index above 1 raises neither.
    if (i == 0) OnLoseAnimation0WillPlay.Invoke();
    if (i == 1) OnLoseAnimation1WillPlay.Invoke();
    SkeletonAnimation* girlSkeleton = CharacterSkeleton(girl);
    SkeletonAnimation* boySkeleton = CharacterSkeleton(boy);
    Subscribe(girlDone, girlSkeleton, &RandomLoseAnim::AnimationCompleteGirl);
    Subscribe(boyDone, boySkeleton, &RandomLoseAnim::AnimationCompleteBoy);
    const auto at = static_cast<size_t>(i);
    LoopWithoutBlend(girlSkeleton, loseAnimationsGirl[at]);
    if (at < loseAnimationsBoy.size()) {
        LoopWithoutBlend(boySkeleton, loseAnimationsBoy[at]);
    } else {
        Log::Warn("RandomLoseAnim on \"{}\": the boy has no lose animation {} (he has {}); he keeps his",
                  Owner().Name(), i, loseAnimationsBoy.size());
        // He was subscribed above but starts no new animation, so the end of his old one must not
        // count.
        Unsubscribe(boyDone);
    }
}

void RandomLoseAnim::AnimationCompleteGirl(TrackEntry&) {
    // Unsubscribing comes before the event: the looping animation completes again and again, and a
    // handler that starts a new pick would otherwise lose its fresh subscription.
    Unsubscribe(girlDone);
    OnLoseAnimationIsDone.Invoke();
}

void RandomLoseAnim::AnimationCompleteBoy(TrackEntry&) { Unsubscribe(boyDone); }

void RandomLoseAnim::OnDestroy() {
    Unsubscribe(girlDone);
    Unsubscribe(boyDone);
}

void RandomLoseAnim::RegisterBindings(ComponentBindings<RandomLoseAnim>& b) {
    b.Field<&RandomLoseAnim::boy>("boy")
        .Field<&RandomLoseAnim::girl>("girl")
        .Field<&RandomLoseAnim::loseAnimationsGirl>("loseAnimationsGirl")
        .Field<&RandomLoseAnim::loseAnimationsBoy>("loseAnimationsBoy")
        .Field<&RandomLoseAnim::OnLoseAnimationIsDone>("OnLoseAnimationIsDone")
        .Field<&RandomLoseAnim::OnLoseAnimation0WillPlay>("OnLoseAnimation0WillPlay")
        .Field<&RandomLoseAnim::OnLoseAnimation1WillPlay>("OnLoseAnimation1WillPlay")
        .Operation<&RandomLoseAnim::PlayRandomLoseAnimation>("PlayRandomLoseAnimation");
}

} // namespace figura
