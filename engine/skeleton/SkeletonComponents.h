#pragma once

namespace figura::engine {

class Assets;
class ComponentRegistry;

/// "SkeletonAnimation" and "SkeletonGraphic".
void RegisterSkeletonComponents(ComponentRegistry& registry);
/// Assets::Load<SkeletonData>("Skeletons/boy") reads "Skeletons/boy.json"; also the outline silhouettes.
void RegisterSkeletonLoaders(Assets& assets);

} // namespace figura::engine
