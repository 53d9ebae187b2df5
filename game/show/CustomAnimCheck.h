#pragma once

#include "engine/assets/EventList.h"
#include "engine/core/Component.h"

#include <string>

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
class SkeletonAnimation;
} // namespace engine

/// Raises onMatchAnimation once, the first frame the skeleton's track 0 shows targetAnimationName.
class CustomAnimCheck final : public engine::Component {
public:
    engine::ComponentRef<engine::SkeletonAnimation> skeletonAnimation; ///< configured, else its own object's
    std::string targetAnimationName;
    engine::EventList onMatchAnimation;

    void Start() override;
    void Update() override;

    static void RegisterBindings(engine::ComponentBindings<CustomAnimCheck>& b);
};

} // namespace figura
