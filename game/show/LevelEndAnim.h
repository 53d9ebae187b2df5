#pragma once

#include "engine/assets/EventList.h"
#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
class SkeletonAnimation;
class SpriteRenderer;
} // namespace engine

/// A level's closing scene: the playfield pictures and the characters fade out, the ending object named
/// `objectNameCriteria` comes on and fades in, then each character plays its ending animation once and walks off
/// to the left playing the looped one, with the win laugh. Every fading picture brings the ending object in
/// once more. Main thread only.
class LevelEndAnim final : public engine::Component {
public:
    static constexpr float FADE_SECONDS = 0.5f;
    static constexpr float ANIM_DELAY = 0.8f; ///< seconds from the ending object's fade-in to the animation
    static constexpr float WALK_SECONDS = 1.0f;
    static constexpr engine::Vec2 WALK_BY{-5.0f, 0.0f};

    std::vector<engine::ComponentRef<engine::SkeletonAnimation>> skeletonAnimations;
    std::vector<engine::ComponentRef<engine::SpriteRenderer>> spriteRenderers;
    std::vector<engine::ObjectRef> objectsToActivate; ///< inactive until the ending
    std::string objectNameCriteria;
    std::string firstRequestedAnimName;  ///< played once
    std::string secondRequestedAnimName; ///< looped while leaving
    engine::EventList ExtraCall;         ///< raised once the ending object has faded in

    void PlaySpecialEndAnim();
    void ActivateAndFadeInObjects();
    void ActivateAndFadeIn(engine::GameObject& obj);
    void PlayAnimationSequence(engine::SkeletonAnimation& skeletonAnimation);
    void OnFirstAnimationComplete(engine::SkeletonAnimation& skeletonAnimation);

    void Start() override;

    static void RegisterBindings(engine::ComponentBindings<LevelEndAnim>& b);
};

} // namespace figura
