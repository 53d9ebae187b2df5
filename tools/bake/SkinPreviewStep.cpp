// The skin shop's slot pictures: the shop's figure standing in each of its skins, packed into
// Atlases/Skins with one region per skin ("none", "<name>"). Drawn from the same rig and
// painter as the level skeletons, so a slot always shows what the character will wear. A region is named
// after the skin without its "skin-" prefix, as the random-skin offer's pictures are.
#include "tools/bake/AtlasPacker.h"
#include "tools/bake/CharacterBake.h"
#include "tools/bake/Steps.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace figura::bake {

namespace {

constexpr const char* SHOP_RIG = "Boy";
constexpr const char* SHOP_POSE = "stand";
constexpr const char* ATLAS = "Atlases/Skins";
constexpr double PREVIEW_PPU = 40;
constexpr double PREVIEW_MARGIN = 0.1; ///< units around the drawn figure

Surface DrawSkinPreview(const Rig& rig, const RigPose& pose) {
    const PoseBox box = PoseBounds(rig, pose);
    const double w = box.maxX - box.minX + 2 * PREVIEW_MARGIN, h = box.maxY - box.minY + 2 * PREVIEW_MARGIN;
    const int pw = static_cast<int>(std::ceil(w * PREVIEW_PPU)), ph = static_cast<int>(std::ceil(h * PREVIEW_PPU));
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph));
    cairo_t* cr = cairo_create(s.get());
    const double rootX = (PREVIEW_MARGIN - box.minX) * PREVIEW_PPU, rootY = (PREVIEW_MARGIN + box.maxY) * PREVIEW_PPU;
    PartArt::DrawPose(cr, rig, pose, PREVIEW_PPU, rootX, rootY);
    cairo_destroy(cr);
    cairo_surface_flush(s.get());
    return s;
}

} // namespace

void BakeSkinPreviews(BakeContext& ctx) {
    const Rig rig = LoadRig(ctx, SHOP_RIG);
    if (rig.skins.empty()) throw BakeError(rig.file, "skins", "the shop's figure has no skins to show");
    const RigPose& pose = rig.FindPose(SHOP_POSE, "poses", rig.file);
    AtlasPacker packer;
    packer.Add("none", DrawSkinPreview(rig, pose));
    for (const RigSkin& skin : rig.skins) packer.Add(skin.name, DrawSkinPreview(rig.Skinned(skin), pose));
    packer.Write(ctx, ATLAS, rig.file);
}

} // namespace figura::bake
