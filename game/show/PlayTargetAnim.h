#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <string>

namespace figura {

namespace engine {
class SkeletonAnimation;
template <class T> class ComponentBindings;
} // namespace engine

/// Plays a named animation on a skeleton from a configured event. Main thread only.
class PlayTargetAnim final : public engine::Component {
public:
    std::string targetAnimName; ///< configured; the operations take their name as an argument
    engine::ComponentRef<engine::SkeletonAnimation> skeletonAnimation; ///< default: the skeleton of this object

    void Start() override;
    /// Track 0, looping, no mix.
    void PlayAnimation(const std::string& animationName);

    static void RegisterBindings(engine::ComponentBindings<PlayTargetAnim>& b);
};

} // namespace figura
