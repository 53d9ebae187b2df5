#pragma once

#include "engine/assets/EventList.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

#include <string>
#include <vector>

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
class SkeletonAnimation;
class SpriteRenderer;
} // namespace engine

/// The closing scene of level 8: each character plays its ending animation once; then the chapter's start clip
/// plays, the ending object fades in, the playfield pictures fade out, a second figure plays "ending_0", and
/// 0.7 s before that ends the character leaves up and to the right carrying the second figure ("ending_1").
/// Main thread only.
class LevelEndAnim_8 final : public engine::Component {
public:
    static constexpr float ANIM_DELAY = 0.2f;       ///< seconds before the ending animation starts
    static constexpr float PICTURES_SECONDS = 0.1f; ///< the playfield pictures' fade
    static constexpr float LEAVE_BEFORE_END = 0.7f; ///< seconds before "ending_0" ends
    static constexpr float LEAVE_SECONDS = 2.0f;
    static constexpr engine::Vec2 LEAVE_BY{4.0f, 4.0f};

    std::vector<engine::ComponentRef<engine::SkeletonAnimation>> skeletonAnimations;
    std::vector<engine::ComponentRef<engine::SpriteRenderer>> spriteRenderers;
    std::vector<engine::ObjectRef> objectsToActivate; ///< inactive until the ending
    std::string objectNameCriteria;
    std::string firstRequestedAnimName;  ///< played once
    std::string secondRequestedAnimName; ///< looped while leaving
    engine::EventList ExtraCall;         ///< raised as the character leaves
    float fadeDuration = 1.0f;           ///< the ending object's fade-in, seconds
    engine::ComponentRef<engine::SkeletonAnimation> secondrayObjectSkeletonAnim; ///< the second figure; may be none

    void PlaySpecialEndAnim();
    void PlayAnimationSequence(engine::SkeletonAnimation& skeleton);
    void OnFirstAnimationComplete(engine::SkeletonAnimation& skeleton);
    void ActivateAndFadeInObjects();
    engine::Routine StartNextAnimations(engine::ComponentRef<engine::SkeletonAnimation> skeleton, float delay);

    /// Seconds from the start of "ending_0" to the leave: its length less 0.7, never below 0.
    static float LeaveWait(float ending0Seconds);

    static void RegisterBindings(engine::ComponentBindings<LevelEndAnim_8>& b);
};

} // namespace figura
