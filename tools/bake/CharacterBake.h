#pragma once

#include "tools/bake/BakeContext.h"
#include "tools/bake/PartArt.h"
#include "tools/bake/Rig.h"

#include <string>
#include <vector>

namespace figura::bake {

/// One animation a level needs from a character skeleton.
struct AnimRequest {
    enum class Kind { Pose, Lose, Win, BeforeLose, Raw };
    std::string name;       ///< e.g. "z-s1-05-1-p2", "z-s1-05-1-p2-lose", "z-s1-01-1-before-lose"
    std::string pose;       ///< pose name from content/characters/Poses.json (or the rig's own poses)
    Kind kind = Kind::Pose; ///< Pose: gentle idle loop holding the pose; Lose: short wrong-pose shake/droop
                            ///< ending back in the pose; Win: happy bounce loop in the pose; BeforeLose: sad loop
};

/// Writes Skeletons/<resource>.json (engine/skeleton/FORMAT.md) for `rig` with these animations; the rig's atlas
/// (Skeletons/<RigName>.atlas.json + png) is written once per bake and shared. Returns "Skeletons/<resource>".
/// Throws BakeError naming the source file and field on a bad pose name.
std::string BakeSkeleton(BakeContext& ctx, const Rig& rig, const std::string& resource,
                         const std::vector<AnimRequest>& anims);

/// The union of the rig's drawn part outlines (ink included) in `pose`, grown by `grow` units, in the skeleton
/// root's space (units, y up). Valid simple polygons (Clipper), outer rings counter-clockwise.
std::vector<Polygon> PoseSilhouette(const Rig& rig, const RigPose& pose, double grow);

/// Bounding box of the drawn pose, root space.
struct PoseBox {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};
PoseBox PoseBounds(const Rig& rig, const RigPose& pose);

/// The bones of an animation of `kind` in `pose` at `time` seconds (eases left out), its face, and its length.
struct AnimSample {
    RigPose pose;
    PartArt::Face face = PartArt::Face::Smile;
    double duration = 0;
};
AnimSample SampleAnimation(const Rig& rig, const RigPose& pose, AnimRequest::Kind kind, double time);

/// Writes the rig's atlas (Skeletons/<RigName>.atlas.json + png) unless this bake has written it already.
void BakeRigAtlas(BakeContext& ctx, const Rig& rig);

} // namespace figura::bake
