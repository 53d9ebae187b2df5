#pragma once

#include "tools/bake/BakeContext.h"
#include "tools/bake/PartArt.h"
#include "tools/bake/UiPainter.h"

#include <string>
#include <vector>

namespace figura::bake {

/// A box in level units (y up).
struct LevelBox {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

namespace LevelArt {

constexpr double SHAPE_PIXELS_PER_UNIT = 100;

/// The silhouette picture: the polygons (level units) filled flat with a soft edge, covering `box`.
Surface Silhouette(const std::vector<Polygon>& polys, const LevelBox& box, Rgba fill, Rgba rim);

/// A hint picture: the character drawn whole in `pose`, covering `box` (root space, unscaled), the root at
/// pixel (-box.minX, box.maxY) * SHAPE_PIXELS_PER_UNIT. The translucency comes from the hint's pulse.
/// With `paint` false (the check pass) the picture has its size but stays blank.
Surface HintPicture(const Rig& rig, const RigPose& pose, const LevelBox& box, bool paint = true);

/// The shared level effects atlas "Atlases/LevelFx": "mark" (a scuff where a wrong drop touched), "effect" (a
/// bump star), "grab" (the ring over a character's grab point), "shadow" (under its feet) and "zone" (the mat where
/// poses change).
void BakeLevelFx(BakeContext& ctx);

/// What a level preview shows.
struct PreviewChar {
    const Rig* rig = nullptr;
    const RigPose* pose = nullptr;
    double x = 0, y = 0, scale = 1;
};
struct PreviewProp {
    std::string prop;
    double x = 0, y = 0, scale = 1;
};
/// Draws a level the way it looks solved (characters in their winning poses on the silhouette) into a PNG.
void WritePreview(BakeContext& ctx, const std::string& relPath, int chapter, const std::vector<PreviewProp>& props,
                  const std::vector<Polygon>& silhouette, const std::vector<PreviewChar>& chars);

} // namespace LevelArt

} // namespace figura::bake
