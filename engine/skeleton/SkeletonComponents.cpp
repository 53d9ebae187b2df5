/*
 * Connects the skeleton module to the engine: one function registers its two components by name,
 * the other adds the loaders for skeleton data and silhouettes to the assets.
 */
#include "engine/skeleton/SkeletonComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonGraphic.h"
#include "engine/skeleton/SkeletonJson.h"
#include "engine/skeleton/SkeletonSilhouette.h"

namespace figura::engine {

void RegisterSkeletonComponents(ComponentRegistry& registry) {
    registry.Register<SkeletonAnimation>("SkeletonAnimation");
    registry.Register<SkeletonGraphic>("SkeletonGraphic");
}

void RegisterSkeletonLoaders(Assets& assets) {
    SkeletonJson::RegisterLoader(assets);
    SkeletonSilhouette::RegisterLoader(assets);
}

} // namespace figura::engine
