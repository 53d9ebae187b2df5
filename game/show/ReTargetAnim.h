#pragma once

#include "engine/core/Component.h"

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
class SkeletonAnimation;
} // namespace engine

/// Lets an ending's events move a skeleton along one axis or change its drawing order.
class ReTargetAnim final : public engine::Component {
public:
    engine::ComponentRef<engine::SkeletonAnimation> skeletonAnimation; ///< its own object's, taken at start
    /// The skeleton draws itself, so the renderer is the same component.
    engine::ComponentRef<engine::SkeletonAnimation> skeletonRenderer;

    void RepositionAnimation(float newPositionX);
    void RepositionAnimationY(float newPositionY);
    void SetSkeletonAnimationOrderLayer(int newOrderLayer);

    void Start() override;

    static void RegisterBindings(engine::ComponentBindings<ReTargetAnim>& b);
};

} // namespace figura
