/*
 * Leaves the closing scene to `FadeOutThenShowEnding`, handing over the component and its own
 * `fadeDuration` as the skeleton time.
 */
#include "game/show/LevelEndAnim_64.h"

#include "engine/assets/ComponentBindings.h"
#include "game/show/EndingTweens.h"

namespace figura {

using namespace engine;

void LevelEndAnim_64::Start() { EndingTweens(GetScene()); }

// The duration is read when the ending is called for, and is 0.5 s unless the bound field was
// given another value.
void LevelEndAnim_64::PlaySpecialEndAnim() { FadeOutThenShowEnding(*this, fadeDuration); }

void LevelEndAnim_64::RegisterBindings(ComponentBindings<LevelEndAnim_64>& b) {
    b.Field<&LevelEndAnim_64::skeletonAnimations>("skeletonAnimations")
        .Field<&LevelEndAnim_64::spriteRenderers>("spriteRenderers")
        .Field<&LevelEndAnim_64::objectsToActivate>("objectsToActivate")
        .Field<&LevelEndAnim_64::ExtraCall>("ExtraCall")
        .Field<&LevelEndAnim_64::fadeDuration>("fadeDuration")
        .Operation<&LevelEndAnim_64::PlaySpecialEndAnim>("PlaySpecialEndAnim");
}

} // namespace figura
