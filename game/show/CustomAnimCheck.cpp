/*
 * Polls track 0 of a skeleton and raises an event list when the animation playing there has the
 * configured name, then switches itself off.
 */
#include "game/show/CustomAnimCheck.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/skeleton/SkeletonAnimation.h"

namespace figura {

using namespace engine;

void CustomAnimCheck::Start() {
    if (!skeletonAnimation) skeletonAnimation = GetComponent<SkeletonAnimation>();
}

void CustomAnimCheck::Update() {
    const SkeletonAnimation* skel = skeletonAnimation.Get();
    const AnimationState* state = skel ? skel->State() : nullptr;
    // A missing skeleton, state or entry all end up as null here, and the check simply tries again
    // next frame.
    const TrackEntry* entry = state ? state->Current(0) : nullptr;
    if (!entry || entry->Name() != targetAnimationName) return;
    // Disabling comes before Invoke, so a listener that enables the component again is not
    // overridden.
    SetEnabled(false); // once, for good
    onMatchAnimation.Invoke();
}

void CustomAnimCheck::RegisterBindings(ComponentBindings<CustomAnimCheck>& b) {
    b.Field<&CustomAnimCheck::skeletonAnimation>("skeletonAnimation")
        .Field<&CustomAnimCheck::targetAnimationName>("targetAnimationName")
        .Field<&CustomAnimCheck::onMatchAnimation>("onMatchAnimation");
}

} // namespace figura
