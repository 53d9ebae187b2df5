/*
 * One random index drives both characters: it picks the girl's clip, and the boy plays the entry
 * of the same index in his own list. Start finds the two skeletons once from the bound objects,
 * and PlayRandomWinAnimation, bound as an operation, works on those stored references.
 */
#include "game/show/RandomWinAnim.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/skeleton/SkeletonAnimation.h"

namespace figura {

using namespace engine;

SkeletonAnimation* CharacterSkeleton(const ObjectRef& character) {
    GameObject* o = character.Get();
    return o ? o->GetComponentInChildren<SkeletonAnimation>(true) : nullptr;
}

void RandomWinAnim::Start() {
    girlSkeletonAnim = CharacterSkeleton(girl);
    boySkeletonAnim = CharacterSkeleton(boy);
}

void RandomWinAnim::PlayRandomWinAnimation() {
    if (winAnimationsGirl.empty()) {
        Log::Warn("RandomWinAnim on \"{}\": no win animations for the girl; nothing plays", Owner().Name());
        return;
    }
    // The upper bound is exclusive: two entries give index 0 or 1, so the girl's lookup stays in
    // range.
    const int i = GetScene().random.Range(0, static_cast<int>(winAnimationsGirl.size()));
    const auto at = static_cast<size_t>(i);
    if (SkeletonAnimation* g = girlSkeletonAnim.Get()) g->SetAnimation(0, winAnimationsGirl[at], false);
    // Only the girl's list sets the range. With three entries for her and two for him, index 2
    // starts her clip and leaves him as he is.
    if (at >= winAnimationsBoy.size()) {
        Log::Warn("RandomWinAnim on \"{}\": the boy has no win animation {} (he has {}); he keeps his", Owner().Name(),
                  i, winAnimationsBoy.size());
        return;
    }
    if (SkeletonAnimation* b = boySkeletonAnim.Get()) b->SetAnimation(0, winAnimationsBoy[at], false);
}

void RandomWinAnim::RegisterBindings(ComponentBindings<RandomWinAnim>& b) {
    b.Field<&RandomWinAnim::boy>("boy")
        .Field<&RandomWinAnim::girl>("girl")
        .Field<&RandomWinAnim::winAnimationsGirl>("winAnimationsGirl")
        .Field<&RandomWinAnim::winAnimationsBoy>("winAnimationsBoy")
        .Operation<&RandomWinAnim::PlayRandomWinAnimation>("PlayRandomWinAnimation");
}

} // namespace figura
