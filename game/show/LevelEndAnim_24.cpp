/*
 * Leaves the whole closing scene to `FadeOutThenShowEnding`, which gets the component itself and a
 * skeleton time.
 */
#include "game/show/LevelEndAnim_24.h"

#include "engine/assets/ComponentBindings.h"
#include "game/show/EndingTweens.h"

namespace figura {

using namespace engine;

void LevelEndAnim_24::Start() { EndingTweens(GetScene()); }

// The constant is passed in place of `fadeDuration`, so changing the bound value leaves the
// skeleton time at 1 s.
void LevelEndAnim_24::PlaySpecialEndAnim() { FadeOutThenShowEnding(*this, SKELETON_SECONDS); }

void LevelEndAnim_24::RegisterBindings(ComponentBindings<LevelEndAnim_24>& b) {
    b.Field<&LevelEndAnim_24::skeletonAnimations>("skeletonAnimations")
        .Field<&LevelEndAnim_24::spriteRenderers>("spriteRenderers")
        .Field<&LevelEndAnim_24::objectsToActivate>("objectsToActivate")
        .Field<&LevelEndAnim_24::ExtraCall>("ExtraCall")
        .Field<&LevelEndAnim_24::fadeDuration>("fadeDuration")
        .Operation<&LevelEndAnim_24::PlaySpecialEndAnim>("PlaySpecialEndAnim");
}

} // namespace figura
