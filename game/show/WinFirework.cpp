#include "game/show/WinFirework.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/SkeletonGraphic.h"
#include "engine/skeleton/TrackEntry.h"

namespace figura {

using namespace engine;

void WinFirework::OnEnable() {
    if (!animationSequence.empty()) StartRoutine(PlaySequence());
}

Routine WinFirework::PlaySequence() {
    const std::vector<std::string> names = animationSequence;
    for (size_t i = 0; i < names.size(); ++i) {
        SkeletonGraphic* g = skeletonGraphic.Get();
        if (!g) co_return;
        const bool last = i + 1 == names.size();
        const TrackEntry* e = g->SetAnimation(0, names[i], last);
        if (last) co_return;
        // an unknown name has nothing to wait for
        const float length = e && e->animation ? e->animation->duration : 0.0f;
        co_await WaitForSeconds(length);
    }
}

void WinFirework::RegisterBindings(ComponentBindings<WinFirework>& b) {
    b.Field<&WinFirework::skeletonGraphic>("skeletonGraphic")
        .Field<&WinFirework::animationSequence>("animationSequence");
}

} // namespace figura
