#pragma once

#include "engine/assets/EventList.h"
#include "engine/core/Component.h"

#include <vector>

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
class SkeletonAnimation;
class SpriteRenderer;
} // namespace engine

/// The closing scene of level 24: the playfield pictures and the characters fade out together, then the ending
/// object comes on and `ExtraCall` is raised. The skeletons always take 1 s, whatever `fadeDuration` is. Main thread
/// only.
class LevelEndAnim_24 final : public engine::Component {
public:
    static constexpr float SKELETON_SECONDS = 1.0f;

    std::vector<engine::ComponentRef<engine::SkeletonAnimation>> skeletonAnimations;
    std::vector<engine::ComponentRef<engine::SpriteRenderer>> spriteRenderers;
    engine::ObjectRef objectsToActivate; ///< inactive until the ending
    engine::EventList ExtraCall;         ///< raised when it comes on
    float fadeDuration = 1.0f;           ///< seconds

    void PlaySpecialEndAnim();

    void Start() override;

    static void RegisterBindings(engine::ComponentBindings<LevelEndAnim_24>& b);
};

} // namespace figura
