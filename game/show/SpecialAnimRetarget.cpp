#include "game/show/SpecialAnimRetarget.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Scene.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/tween/TweenSystem.h"

namespace figura {

using namespace engine;

void SpecialAnimRetarget::Awake() {
    cachedTransform = Owner().Ref();
    animationIndexMap.clear();
    for (size_t i = 0; i < animationNames.size(); ++i)
        animationIndexMap.emplace(animationNames[i], static_cast<int>(i));
}

void SpecialAnimRetarget::Start() {
    const CharacterModel* cc = charController.Get();
    SkeletonAnimation* skel = cc ? cc->Owner().GetComponentInChildren<SkeletonAnimation>(true) : nullptr;
    AnimationState* state = skel ? skel->State() : nullptr;
    if (!state) return;
    skeletonAnimation = skel;
    ComponentRef<SpecialAnimRetarget> self(this);
    listener = state->Listen(TrackEventType::Start, [self](TrackEntry& e) {
        if (SpecialAnimRetarget* me = self.Get()) me->OnWatchedAnimationStart(e);
    });
}

void SpecialAnimRetarget::OnDisable() {
    if (listener == 0) return;
    if (SkeletonAnimation* skel = skeletonAnimation.Get())
        if (AnimationState* state = skel->State()) state->Unlisten(listener);
    listener = 0;
}

void SpecialAnimRetarget::OnWatchedAnimationStart(TrackEntry& entry) {
    const auto it = animationIndexMap.find(std::string(entry.Name()));
    if (it == animationIndexMap.end()) return;
    const int i = it->second;
    ApplyCustomTransform(i);
    if (static_cast<size_t>(i) < customAnimationEvents.size()) customAnimationEvents[static_cast<size_t>(i)].Invoke();
}

void SpecialAnimRetarget::ApplyCustomTransform(int index) {
    auto* tweens = GetScene().GetSystem<TweenSystem>();
    if (!tweens || index < 0) return;
    const auto at = static_cast<size_t>(index);
    if (at < customPositions.size()) tweens->LocalMove(cachedTransform, customPositions[at], MOVE_TIME);
    if (at < customRotations.size()) tweens->LocalRotate(cachedTransform, customRotations[at], MOVE_TIME);
}

void SpecialAnimRetarget::RegisterBindings(ComponentBindings<SpecialAnimRetarget>& b) {
    b.Field<&SpecialAnimRetarget::charController>("charController")
        .Field<&SpecialAnimRetarget::customPositions>("customPositions")
        .Field<&SpecialAnimRetarget::customRotations>("customRotations")
        .Field<&SpecialAnimRetarget::animationNames>("animationNames")
        .Field<&SpecialAnimRetarget::customAnimationEvents>("customAnimationEvents")
        .Operation<&SpecialAnimRetarget::ApplyCustomTransform>("ApplyCustomTransform");
}

} // namespace figura
