/*
 * Lets an event choose by name which animation a skeleton loops. Start settles the skeleton, and
 * PlayAnimation checks the skeleton and the name before it touches track 0.
 */
#include "game/show/PlayTargetAnim.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Log.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/TrackEntry.h"

namespace figura {

using namespace engine;

void PlayTargetAnim::Start() {
    // Looks on this object only when no skeleton was configured.
    if (!skeletonAnimation) skeletonAnimation = GetComponent<SkeletonAnimation>();
}

void PlayTargetAnim::PlayAnimation(const std::string& animationName) {
    SkeletonAnimation* s = skeletonAnimation.Get();
    if (!s) {
        Log::Warn("PlayTargetAnim on \"{}\": SkeletonAnimation component is not assigned or found", Owner().Path());
        return;
    }
    // An empty name is turned away here, so the animation already playing goes on.
    if (animationName.empty()) {
        Log::Warn("Animation name is not specified. ({})", Owner().Path());
        return;
    }
    // SetAnimation may give no entry, hence the test; zero mix time cuts straight to the new pose.
    if (TrackEntry* e = s->SetAnimation(0, animationName, true)) e->mixDuration = 0.0f;
}

void PlayTargetAnim::RegisterBindings(ComponentBindings<PlayTargetAnim>& b) {
    b.Field<&PlayTargetAnim::targetAnimName>("targetAnimName")
        .Field<&PlayTargetAnim::skeletonAnimation>("skeletonAnimation")
        .Operation<&PlayTargetAnim::PlayAnimation>("PlayAnimation");
}

} // namespace figura
