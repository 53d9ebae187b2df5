// content/characters/*.json: every rig's atlas, and the tutorial hand's skeleton (its animations are the
// hand's own). Level skeletons are made by the level step through BakeSkeleton.
#include "tools/bake/CharacterBake.h"
#include "tools/bake/Steps.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace figura::bake {

namespace {

// Serves both as the rig name to match and as the resource name, so the skeleton comes out as
// Skeletons/Hand.
constexpr const char* HAND = "Hand";

} // namespace

// Loads one rig at a time and writes its atlas. A rig other than the hand gets no skeleton here.
void BakeCharacters(BakeContext& ctx) {
    for (const std::string& name : RigNames(ctx)) {
        const Rig rig = LoadRig(ctx, name);
        BakeRigAtlas(ctx, rig);
        if (name == HAND) {
            // Checked before the skeleton is written, so a hand rig without one of these stops the
            // bake with an error naming its file.
            for (const char* anim : {"anim-Tap", "anim-move"})
                if (!rig.animations.contains(anim))
                    throw BakeError(rig.file, "animations", fmt::format("the hand needs an animation \"{}\"", anim));
            // The request list is empty because no pose has to be turned into an animation for the
            // hand.
            BakeSkeleton(ctx, rig, HAND, {});
        }
    }
}

// Paints a contact sheet with one row per rig and one column per pose, and writes it to `pngFile`.
// An empty `poseNames` asks for every pose of the first rig that uses the library.
void PreviewCharacters(const BakeContext& ctx, const std::string& pngFile, const std::vector<std::string>& poseNames) {
    std::vector<Rig> rigs;
    for (const std::string& name : RigNames(ctx)) rigs.push_back(LoadRig(ctx, name));
    // figures first; the hand (its own poses only) last
    std::stable_partition(rigs.begin(), rigs.end(), [](const Rig& r) { return r.usesPoseLibrary; });
    // After the partition a library rig is in front if there is one at all, so testing the first
    // is enough. The empty test has to come first, as front() needs an element.
    if (rigs.empty() || !rigs.front().usesPoseLibrary)
        throw BakeError("characters", "", "no character uses the pose library");
    std::vector<std::string> poses = poseNames;
    if (poses.empty())
        for (const auto& [name, pose] : rigs.front().poses) poses.push_back(name);
    // a close look when only a few poses are asked for
    const double PPU = poses.size() <= 4 ? 140 : 60, CELL_W = 3.4, CELL_H = 3.9;
    // The columns follow the pose list alone, so a rig with more poses of its own than that has
    // the rest left out.
    const int cols = static_cast<int>(poses.size()), rows = static_cast<int>(rigs.size());
    // Five poses and two rigs at 60 pixels a unit give 5 * 3.4 * 60 = 1020 by 2 * 3.9 * 60 + 30 =
    // 498. The extra 30 pixels are the heading strip.
    const int w = static_cast<int>(std::ceil(cols * CELL_W * PPU)),
              h = static_cast<int>(std::ceil(rows * CELL_H * PPU + 30));
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    cairo_t* cr = cairo_create(s.get());
    cairo_set_source_rgb(cr, 0.93, 0.95, 0.9);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 16);
    // The headings come from the pose list, so they do not name what a rig with its own poses
    // shows below them.
    for (int c = 0; c < cols; ++c) {
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        cairo_move_to(cr, (c + 0.1) * CELL_W * PPU, 20);
        cairo_show_text(cr, poses[static_cast<size_t>(c)].c_str());
    }
    for (int r = 0; r < rows; ++r) {
        const Rig& rig = rigs[static_cast<size_t>(r)];
        std::vector<std::string> own;
        if (!rig.usesPoseLibrary)
            for (const auto& [name, pose] : rig.poses) own.push_back(name);
        for (int c = 0; c < cols; ++c) {
            const double x0 = c * CELL_W * PPU, y0 = 30 + r * CELL_H * PPU;
            const size_t k = static_cast<size_t>(c);
            // Own poses fill the row from the left, so past the last one the row is finished. A
            // missing library pose only leaves its cell blank, since later columns may still be
            // found.
            if (!rig.usesPoseLibrary && k >= own.size()) break;
            auto it = rig.poses.find(rig.usesPoseLibrary ? poses[k] : own[k]);
            if (it == rig.poses.end()) continue;
            // a figure stands on the cell's floor; the hand hangs from its fingertip in the upper half
            const double rootX = x0 + CELL_W * PPU / 2,
                         rootY = y0 + (rig.groundPoses ? CELL_H - 0.5 : CELL_H * 0.4) * PPU;
            // the silhouette behind the figure shows where the two would drift apart
            cairo_set_source_rgba(cr, 0.35, 0.3, 0.55, 0.35);
            for (const Polygon& poly : PoseSilhouette(rig, it->second, 0.04)) {
                for (size_t i = 0; i < poly.size(); ++i) {
                    // Rig units run upwards and cairo's pixels downwards, hence the minus: a point
                    // 1 unit up lands PPU pixels above rootY.
                    const double px = rootX + poly[i][0] * PPU, py = rootY - poly[i][1] * PPU;
                    i == 0 ? cairo_move_to(cr, px, py) : cairo_line_to(cr, px, py);
                }
                cairo_close_path(cr);
            }
            // The rings are gathered into one path and filled once, so overlaps do not darken
            // twice and a ring wound the other way cuts a hole.
            cairo_fill(cr);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
            cairo_move_to(cr, x0 + 10, rootY);
            cairo_line_to(cr, x0 + CELL_W * PPU - 10, rootY);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            PartArt::DrawPose(cr, rig, it->second, PPU, rootX, rootY);
        }
    }
    cairo_destroy(cr);
    if (cairo_surface_write_to_png(s.get(), pngFile.c_str()) != CAIRO_STATUS_SUCCESS)
        throw BakeError("characters", "", fmt::format("cannot write {}", pngFile));
}

// Paints one pose in motion: a row for each kind of animation, with eight moments from its start
// to its end.
void PreviewMotion(const BakeContext& ctx, const std::string& pngFile, const std::string& rigName,
                   const std::string& poseName) {
    const Rig rig = LoadRig(ctx, rigName);
    const RigPose& pose = rig.FindPose(poseName, "--preview-poses", rig.file);
    constexpr int FRAMES = 8;
    constexpr double PPU = 70, CELL_W = 3.0, CELL_H = 3.9;
    const std::pair<const char*, AnimRequest::Kind> kinds[] = {{"idle", AnimRequest::Kind::Pose},
                                                               {"wrong pose", AnimRequest::Kind::Lose},
                                                               {"win", AnimRequest::Kind::Win},
                                                               {"before lose", AnimRequest::Kind::BeforeLose}};
    // Comes to 1680 by 1092 pixels. The 4 here and in the row loop must match the entries in
    // `kinds`.
    const int w = static_cast<int>(FRAMES * CELL_W * PPU), h = static_cast<int>(4 * CELL_H * PPU);
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    cairo_t* cr = cairo_create(s.get());
    cairo_set_source_rgb(cr, 0.93, 0.95, 0.9);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 16);
    for (int r = 0; r < 4; ++r) {
        const double y0 = r * CELL_H * PPU;
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        cairo_move_to(cr, 10, y0 + 20);
        cairo_show_text(cr, kinds[r].first);
        // Sampled at 0 just to learn the length, which is needed before the frames can be spread
        // over it.
        const double duration = SampleAnimation(rig, pose, kinds[r].second, 0).duration;
        for (int c = 0; c < FRAMES; ++c) {
            // Dividing by FRAMES - 1 puts the last column exactly at the end: a length of 1.4
            // would be shown at 0, 0.2, 0.4 and so on up to 1.4.
            const AnimSample a = SampleAnimation(rig, pose, kinds[r].second, duration * c / (FRAMES - 1));
            const double rootX = (c + 0.5) * CELL_W * PPU, rootY = y0 + (CELL_H - 0.4) * PPU;
            cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
            cairo_move_to(cr, c * CELL_W * PPU + 8, rootY);
            cairo_line_to(cr, (c + 1) * CELL_W * PPU - 8, rootY);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            PartArt::DrawPose(cr, rig, a.pose, PPU, rootX, rootY, 1.0, a.face);
        }
    }
    cairo_destroy(cr);
    if (cairo_surface_write_to_png(s.get(), pngFile.c_str()) != CAIRO_STATUS_SUCCESS)
        throw BakeError("characters", "", fmt::format("cannot write {}", pngFile));
}

} // namespace figura::bake
