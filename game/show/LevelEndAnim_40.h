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

/// The closing scene of level 40: the playfield pictures fade out and each one's end switches the ending object
/// on; the characters fade out and each one's end raises `ExtraCall` and has the ending object's skeleton play
/// `firstAnimName` once, then loop `secondAnimName`. Main thread only.
class LevelEndAnim_40 final : public engine::Component {
public:
    std::vector<engine::ComponentRef<engine::SkeletonAnimation>> skeletonAnimations;
    std::vector<engine::ComponentRef<engine::SpriteRenderer>> spriteRenderers;
    engine::ObjectRef objectsToActivate; ///< inactive until the ending; carries a skeleton
    std::string firstAnimName;
    std::string secondAnimName;
    engine::EventList ExtraCall;
    float fadeDuration = 1.0f; ///< seconds

    void PlaySpecialEndAnim();
    void PlayAnimationSequence();

    void Start() override;

    static void RegisterBindings(engine::ComponentBindings<LevelEndAnim_40>& b);
};

} // namespace figura
