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

/// The closing scene of level 64: the playfield pictures and the characters fade out together, then the ending
/// object comes on and `ExtraCall` is raised. The skeletons take `fadeDuration` as the pictures do. Main thread only.
class LevelEndAnim_64 final : public engine::Component {
public:
    std::vector<engine::ComponentRef<engine::SkeletonAnimation>> skeletonAnimations;
    std::vector<engine::ComponentRef<engine::SpriteRenderer>> spriteRenderers;
    engine::ObjectRef objectsToActivate; ///< inactive until the ending
    engine::EventList ExtraCall;         ///< raised when it comes on
    float fadeDuration = 0.5f;           ///< seconds

    void PlaySpecialEndAnim();

    void Start() override;

    static void RegisterBindings(engine::ComponentBindings<LevelEndAnim_64>& b);
};

} // namespace figura
