#pragma once

#include "engine/render/Texture.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonGeometry.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace figura::engine {

class Assets;

/// Outline drawn around a skeleton: its silhouette in `color`, pushed out by `width` in eight directions,
/// under the skeleton itself. Toggled from code ("custom material override").
struct SkeletonOutline {
    bool enabled = false;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    float width = 3.0f; ///< world units (SkeletonAnimation) or canvas units (SkeletonGraphic)
};

/// What both skeleton components share: the instance, its state, the atlas texture and region table, and
/// the geometry built each frame. Main thread only.
class SkeletonPlayer {
public:
    /// Loads the data (and its atlas) through the assets; false with one log line naming `owner`.
    bool Load(Assets* assets, std::string_view dataPath, std::string_view owner);
    /// Uses data made in code; `texture` may be null (flat colour), `regions` empty (coordinates 0..1).
    void Use(std::shared_ptr<const SkeletonData> data, std::shared_ptr<const Texture> texture = {},
             std::vector<RegionUv> regions = {}, std::shared_ptr<const Texture> silhouette = {});

    [[nodiscard]] bool IsValid() const { return skeleton != nullptr; }
    /// Sets the skin with setup-pose reset and shows it at once. "Skin not found: " + name when missing.
    bool SetSkin(std::string_view name);
    /// Advances and poses: state.Update(dt), state.Apply(skeleton), skeleton.UpdateWorldTransforms().
    void Tick(float dt);
    /// Rebuilds `geometry` through `toTarget`, and `outlineGeometry` when the outline is on.
    void Build(const Mat23& toTarget, const SkeletonOutline& outline, float outlineScale);

    std::unique_ptr<Skeleton> skeleton;
    std::unique_ptr<AnimationState> state;
    std::shared_ptr<const Texture> texture;
    /// White copy of the atlas with its alpha, for outlines. A loaded skeleton gets it when its outline first
    /// shows (most never show one), or at load when another skeleton on the same atlas made it already.
    std::shared_ptr<const Texture> silhouette;
    std::vector<RegionUv> regions;
    SkeletonGeometry geometry;
    SkeletonGeometry outlineGeometry;

private:
    void Adopt(std::shared_ptr<const SkeletonData> data, std::shared_ptr<const Texture> tex,
               std::vector<RegionUv> table, std::shared_ptr<const Texture> sil);
    void EnsureSilhouette();

    Assets* assets = nullptr;      ///< where a loaded skeleton's silhouette comes from
    std::string atlasPath;         ///< its atlas; empty for data made in code
    bool silhouetteWanted = false; ///< still to be made on the first outline
};

} // namespace figura::engine
