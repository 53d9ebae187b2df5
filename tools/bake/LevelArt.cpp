// Level pictures drawn with Cairo: the silhouette (a dark flat cut-out with a soft edge), the small effect
// pictures shared by every level, and the level-list previews.
#include "tools/bake/LevelArt.h"

#include "tools/bake/AtlasPacker.h"
#include "tools/bake/Paint.h"
#include "tools/bake/Scenery.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace figura::bake {

namespace {

// Draws a level's pictures in memory with Cairo: BakeLevelFx packs the small effect pictures into
// one atlas, Silhouette and HintPicture return their surface, and WritePreview saves a PNG itself.
// Level units have y up and Cairo has y down, so level drawings are given the pixel of the level
// origin and subtract y from it. Each drawing destroys its Cairo context before its surface is
// returned or written.
void Set(cairo_t* cr, Rgba c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

/// Polygons in level units as a path; (ox, oy) is the pixel of the level origin, y flipped.
void PolyPath(cairo_t* cr, const std::vector<Polygon>& polys, double ppu, double ox, double oy) {
    // All polygons join one path as separate closed outlines, so one fill or stroke covers them.
    // At 100 px a unit with the origin at (200, 300), the point (1, 2) lands on (300, 100). Empty
    // polygons are skipped because p[0] would not exist.
    for (const Polygon& p : polys) {
        if (p.empty()) continue;
        cairo_move_to(cr, ox + p[0][0] * ppu, oy - p[0][1] * ppu);
        for (size_t i = 1; i < p.size(); ++i) cairo_line_to(cr, ox + p[i][0] * ppu, oy - p[i][1] * ppu);
        cairo_close_path(cr);
    }
}

Surface Mark() {
    const int s = 40;
    Surface img = NewSurface(s, s);
    cairo_t* cr = cairo_create(img.get());
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Dark at 9 px, then red at 5 px on top, which leaves a dark rim of 2 px on each side.
    // cairo_stroke clears the path, so each pass lays both lines again.
    for (int pass = 0; pass < 2; ++pass) {
        Set(cr, pass == 0 ? Rgba{0.35, 0.05, 0.08, 0.55} : Rgba{0.95, 0.25, 0.25, 1});
        cairo_set_line_width(cr, pass == 0 ? 9 : 5);
        cairo_move_to(cr, 10, 10);
        cairo_line_to(cr, 30, 30);
        cairo_move_to(cr, 30, 10);
        cairo_line_to(cr, 10, 30);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    return img;
}

Surface Star() {
    const int s = 64;
    Surface img = NewSurface(s, s);
    cairo_t* cr = cairo_create(img.get());
    const double c = s / 2.0;
    for (int i = 0; i < 16; ++i) {
        const double a = i * PI / 8;
        const double r = i % 2 == 0 ? 30 : 13;
        if (i == 0) cairo_move_to(cr, c + r * std::cos(a), c + r * std::sin(a));
        else cairo_line_to(cr, c + r * std::cos(a), c + r * std::sin(a));
    }
    cairo_close_path(cr);
    Set(cr, {1, 0.93, 0.55, 1});
    cairo_fill_preserve(cr);
    Set(cr, {0.55, 0.3, 0.1, 1});
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    cairo_destroy(cr);
    return img;
}

Surface Ring() {
    const int s = 64;
    Surface img = NewSurface(s, s);
    cairo_t* cr = cairo_create(img.get());
    const double c = s / 2.0;
    // The glow is clear up to radius 8, strongest at 8 + 0.6 * 23 = 21.8 px and clear again at 31,
    // so the filled circle shows no hard edge.
    cairo_pattern_t* glow = cairo_pattern_create_radial(c, c, 8, c, c, 31);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(glow, 0.6, 1, 0.95, 0.6, 0.45);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.95, 0.6, 0);
    cairo_set_source(cr, glow);
    cairo_arc(cr, c, c, 31, 0, 2 * PI);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    Set(cr, {1, 1, 1, 0.9});
    cairo_set_line_width(cr, 3.5);
    cairo_arc(cr, c, c, 19, 0, 2 * PI);
    cairo_stroke(cr);
    Set(cr, {1, 1, 1, 0.95});
    cairo_arc(cr, c, c, 5, 0, 2 * PI);
    cairo_fill(cr);
    cairo_destroy(cr);
    return img;
}

/// The mat: 6 x 1.3 units at 50 px a unit, a soft light patch with a dashed rim.
Surface Zone() {
    const int w = 300, h = 65;
    Surface img = NewSurface(w, h);
    cairo_t* cr = cairo_create(img.get());
    RoundRectPath(cr, 4, 4, w - 8, h - 8, 26);
    Set(cr, {1, 1, 1, 0.16});
    cairo_fill_preserve(cr);
    const double dash[] = {12, 8};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, 3);
    Set(cr, {1, 1, 1, 0.55});
    cairo_stroke(cr);
    cairo_destroy(cr);
    return img;
}

/// A soft oval shadow, 1.4 x 0.35 units at 100 px a unit.
Surface Shadow() {
    const int w = 140, h = 36;
    Surface img = NewSurface(w, h);
    cairo_t* cr = cairo_create(img.get());
    // In this scaled space the unit circle becomes an oval of 140 x 36 px. The gradient is set
    // under the same scale, so it flattens with the oval and fades out exactly at its rim.
    cairo_translate(cr, w / 2.0, h / 2.0);
    cairo_scale(cr, w / 2.0, h / 2.0);
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.1, 0.08, 0.15, 0.35);
    cairo_pattern_add_color_stop_rgba(p, 0.7, 0.1, 0.08, 0.15, 0.2);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.1, 0.08, 0.15, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_destroy(cr);
    return img;
}

} // namespace

namespace LevelArt {

Surface Silhouette(const std::vector<Polygon>& polys, const LevelBox& box, Rgba fill, Rgba rim) {
    const double ppu = SHAPE_PIXELS_PER_UNIT;
    const int w = static_cast<int>(std::ceil((box.maxX - box.minX) * ppu));
    const int h = static_cast<int>(std::ceil((box.maxY - box.minY) * ppu));
    Surface img = NewSurface(w, h);
    cairo_t* cr = cairo_create(img.get());
    // The box's left edge goes to column 0 and its top edge to row 0. A box of x -2..2, y -1..3
    // gives 400 x 400 px with the origin at (200, 300); whatever lies outside the box is cut off.
    const double ox = -box.minX * ppu, oy = box.maxY * ppu;
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // the soft edge: wide faint strokes under the fill, fading outwards
    for (int i = 5; i >= 1; --i) {
        // Widths run from 15 down to 3 px and half of each lies outside the outline, so the edge
        // reaches 7.5 px out. Next to the outline all five strokes overlap, about 38% for an
        // opaque fill. cairo_stroke clears the path, hence the rebuild each time.
        PolyPath(cr, polys, ppu, ox, oy);
        Set(cr, fill.WithAlpha(fill.a * 0.09));
        cairo_set_line_width(cr, i * 3.0);
        cairo_stroke(cr);
    }
    PolyPath(cr, polys, ppu, ox, oy);
    // Overlapping polygons that turn the same way merge under this rule; even-odd would cut a hole
    // where two overlap.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    Set(cr, fill);
    cairo_fill_preserve(cr);
    Set(cr, rim);
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);
    cairo_destroy(cr);
    cairo_surface_flush(img.get());
    return img;
}

Surface HintPicture(const Rig& rig, const RigPose& pose, const LevelBox& box, bool paint) {
    const double ppu = SHAPE_PIXELS_PER_UNIT;
    const int w = std::max(1, static_cast<int>(std::ceil((box.maxX - box.minX) * ppu)));
    const int h = std::max(1, static_cast<int>(std::ceil((box.maxY - box.minY) * ppu)));
    Surface img = NewSurface(w, h);
    if (!paint) return img;
    cairo_t* cr = cairo_create(img.get());
    PartArt::DrawPose(cr, rig, pose, ppu, -box.minX * ppu, box.maxY * ppu);
    cairo_destroy(cr);
    cairo_surface_flush(img.get());
    return img;
}

void BakeLevelFx(BakeContext& ctx) {
    AtlasPacker packer;
    // Pivots are at the centre and the last number is pixels per unit: the 64 px ring at 110 is
    // about 0.58 units wide.
    packer.Add("mark", Mark(), {0.5, 0.5}, 100);
    packer.Add("effect", Star(), {0.5, 0.5}, 100);
    packer.Add("grab", Ring(), {0.5, 0.5}, 110);
    packer.Add("zone", Zone(), {0.5, 0.5}, 50);
    packer.Add("shadow", Shadow(), {0.5, 0.5}, 100);
    packer.Write(ctx, "Atlases/LevelFx", "levels/Chapters.json");
}

void WritePreview(BakeContext& ctx, const std::string& relPath, int chapter, const std::vector<PreviewProp>& props,
                  const std::vector<Polygon>& silhouette, const std::vector<PreviewChar>& chars) {
    // a square around the silhouette, where the solved level is: x -2.7 .. 2.7, y -1.9 .. 3.5
    const double ppu = 40;
    const int w = static_cast<int>(5.4 * ppu), h = static_cast<int>(5.4 * ppu);
    const double ox = 2.7 * ppu, oy = 3.5 * ppu;
    Surface img = NewSurface(w, h);
    cairo_t* cr = cairo_create(img.get());
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.55, 0.8, 0.95);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.85, 0.93, 0.8);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    DrawSceneryBackdrop(cr, chapter, ppu, ox, oy);
    for (const PreviewProp& p : props) {
        // Keeps one prop's shift and scale from adding to the next one's. Shifting first makes the
        // scale work about the prop's own position.
        cairo_save(cr);
        cairo_translate(cr, ox + p.x * ppu, oy - p.y * ppu);
        cairo_scale(cr, p.scale, p.scale);
        DrawSceneryProp(cr, p.prop, ppu, 0, 0);
        cairo_restore(cr);
    }
    // Call order is the only layering here: over the scenery, under the characters. Alpha 0.8 lets
    // the scenery show through.
    PolyPath(cr, silhouette, ppu, ox, oy);
    Set(cr, {0.13, 0.11, 0.24, 0.8});
    cairo_fill(cr);
    // Both pointers are null by default and dereferenced here, so the caller must set them.
    for (const PreviewChar& c : chars)
        PartArt::DrawPose(cr, *c.rig, *c.pose, ppu * c.scale, ox + c.x * ppu, oy - c.y * ppu);
    cairo_destroy(cr);
    cairo_surface_flush(img.get());
    const auto file = ctx.OutPath(relPath);
    if (cairo_surface_write_to_png(img.get(), file.string().c_str()) != CAIRO_STATUS_SUCCESS)
        throw BakeError(relPath, "", fmt::format("cannot write {}", file.string()));
}

} // namespace LevelArt

} // namespace figura::bake
