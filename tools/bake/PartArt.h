#pragma once

#include "tools/bake/Rig.h"

#include <array>
#include <string>
#include <vector>

namespace figura::bake {

using Polygon = std::vector<std::array<double, 2>>;

/// How a character's parts look: each part is a flat cartoon shape with a dark ink outline and a darker
/// shade on its lower right; the head carries the face and hair. Geometry is in skeleton units centred on
/// the part, y up; pictures are `pixelsPerUnit` pixels a unit with room for the ink around them.
namespace PartArt {

enum class Face { Smile, Sad, Joy };

/// The part's filled outline as polygons (part space, before its rotation), ink not included.
std::vector<Polygon> Outline(const Rig& rig, const RigPart& part);
/// The part's picture; the picture's centre is the part's centre.
Surface Draw(const Rig& rig, const RigPart& part, Face face = Face::Smile);
/// Size of Draw's picture in skeleton units (what a region attachment of it measures).
std::array<double, 2> PictureSize(const Rig& rig, const RigPart& part);
/// The whole character in a pose: a picture of `w` x `h` pixels, `pixelsPerUnit` a unit, the skeleton's
/// root drawn at pixel (`rootX`, `rootY`). Used for hints and level previews.
void DrawPose(cairo_t* cr, const Rig& rig, const RigPose& pose, double pixelsPerUnit, double rootX, double rootY,
              double alpha = 1.0, Face face = Face::Smile);

} // namespace PartArt

} // namespace figura::bake
