#pragma once

#include "engine/core/SceneSystem.h"

#include <vector>

namespace figura::engine {

class SkeletonAnimation;
class SkeletonGraphic;

/// Advances every enabled skeleton once per frame in the systems' update, after the components' updates
/// and routines, as the frame contract asks. Add it with scene.AddSystem<SkeletonSystem>(); without it each
/// skeleton advances in its own LateUpdate. Iterates in enable order.
class SkeletonSystem : public SceneSystem {
public:
    void Add(SkeletonAnimation* s);
    void Remove(SkeletonAnimation* s);
    void Add(SkeletonGraphic* g);
    void Remove(SkeletonGraphic* g);
    void Update(Scene& scene, float dt) override;

private:
    std::vector<SkeletonAnimation*> animations;
    std::vector<SkeletonGraphic*> graphics;
};

} // namespace figura::engine
