#pragma once

#include "engine/core/Component.h"

#include <string>

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
class SkeletonAnimation;
} // namespace engine

/// Plays one configured defeat animation on one skeleton.
class PlaySingleLoseAnim final : public engine::Component {
public:
    engine::ComponentRef<engine::SkeletonAnimation> skeletonAnimation; ///< configured, else its own object's
    std::string animName;
    bool isLoopAnim = true;

    void PlayLoseAnimAnimation();

    void Start() override;

    static void RegisterBindings(engine::ComponentBindings<PlaySingleLoseAnim>& b);
};

} // namespace figura
