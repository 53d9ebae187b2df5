/*
 * Starts an intro followed by an endless loop on two skeletons in the same Start, so the title and
 * its companion begin together.
 */
#include "game/show/LogoScript.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Log.h"
#include "engine/skeleton/SkeletonGraphic.h"

namespace figura {

using namespace engine;

namespace {
void PlayThenLoop(SkeletonGraphic& g, const char* first, const char* loop) {
    g.SetAnimation(0, first, false);
    // Queued behind the first animation on the same track; a second SetAnimation here would
    // replace the intro instead of following it.
    g.AddAnimation(0, loop, true, 0.0f);
}
} // namespace

void LogoScript::Start() {
    _skeletonGraphic = GetComponent<SkeletonGraphic>();
    SkeletonGraphic* logo = _skeletonGraphic.Get();
    SkeletonGraphic* misc = logoMiscObjectSkeleton.Get();
    // Both skeletons are required: if either is missing, neither one starts.
    if (!logo || !misc) {
        Log::Warn("LogoScript on \"{}\": the logo's skeleton components are not assigned", Owner().Path());
        return;
    }
    PlayThenLoop(*logo, "begin", "loop");
    PlayThenLoop(*misc, "anim-begin", "anim-loop");
}

void LogoScript::RegisterBindings(ComponentBindings<LogoScript>& b) {
    b.Field<&LogoScript::logoMiscObjectSkeleton>("logoMiscObjectSkeleton");
}

} // namespace figura
