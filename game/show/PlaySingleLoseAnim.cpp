/*
 * Plays the configured animation on track 0 when its bound operation is called. Start settles
 * which skeleton is used, and the play method only warns if there is none.
 */
#include "game/show/PlaySingleLoseAnim.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Log.h"
#include "engine/skeleton/SkeletonAnimation.h"

namespace figura {

using namespace engine;

void PlaySingleLoseAnim::Start() {
    // A configured skeleton wins; the one on this object only fills an empty reference.
    if (!skeletonAnimation) skeletonAnimation = GetComponent<SkeletonAnimation>();
}

void PlaySingleLoseAnim::PlayLoseAnimAnimation() {
    SkeletonAnimation* skel = skeletonAnimation.Get();
    if (!skel) {
        Log::Warn("PlaySingleLoseAnim on \"{}\": the skeleton component is missing or not assigned", Owner().Name());
        return;
    }
    // Zero mix time makes the new animation cut in at once instead of blending from the old pose.
    if (TrackEntry* e = skel->SetAnimation(0, animName, isLoopAnim)) e->mixDuration = 0.0f;
}

void PlaySingleLoseAnim::RegisterBindings(ComponentBindings<PlaySingleLoseAnim>& b) {
    b.Field<&PlaySingleLoseAnim::skeletonAnimation>("skeletonAnimation")
        .Field<&PlaySingleLoseAnim::animName>("animName")
        .Field<&PlaySingleLoseAnim::isLoopAnim>("isLoopAnim")
        .Operation<&PlaySingleLoseAnim::PlayLoseAnimAnimation>("PlayLoseAnimAnimation");
}

} // namespace figura
