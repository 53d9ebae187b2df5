// The scenery step: each chapter's backdrop drawn into a sheet of its own and every prop into one sheet, each
// region with its pivot and its pixels per unit so a sprite has the world size Scenery.json gives it. The level
// step then draws each chapter a sheet of only the props its levels show.
#include "tools/bake/AtlasPacker.h"
#include "tools/bake/BakeContext.h"
#include "tools/bake/Paint.h"
#include "tools/bake/Scenery.h"
#include "tools/bake/SceneryPaint.h"
#include "tools/bake/Steps.h"

#include <cairo-ft.h>
#include <fmt/format.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <string>

namespace figura::bake {

namespace {

/// A stand-in figure for the contact sheet: a dark silhouette or an inked, coloured character.
void Figure(cairo_t* cr, double x, double y, bool silhouette, const SceneryData& data) {
    using namespace scenery;
    Pen p;
    p.cr = cr;
    p.ink = data.ink;
    p.line = silhouette ? 0 : data.inkWidth;
    const Rgba skin = silhouette ? Hex("#2E2640") : Hex("#FFD9B0"), shirt = silhouette ? skin : Hex("#2BB8B0"),
               legs = silhouette ? skin : Hex("#4D5FA8");
    cairo_save(cr);
    cairo_translate(cr, x, y);
    p.Body(
        [&] {
            RoundRect(cr, -0.32, 0.0, 0.26, 1.25, 0.12);
            RoundRect(cr, 0.06, 0.0, 0.26, 1.25, 0.12);
        },
        legs, silhouette ? 0 : 0.05);
    p.Body(
        [&] {
            cairo_save(cr);
            cairo_translate(cr, -0.38, 2.05);
            cairo_rotate(cr, -2.4);
            RoundRect(cr, 0, -0.11, 1.0, 0.22, 0.11);
            cairo_restore(cr);
            cairo_save(cr);
            cairo_translate(cr, 0.38, 2.05);
            cairo_rotate(cr, 0.7);
            RoundRect(cr, 0, -0.11, 1.0, 0.22, 0.11);
            cairo_restore(cr);
        },
        skin, silhouette ? 0 : 0.04);
    p.Body([&] { RoundRect(cr, -0.42, 1.1, 0.84, 1.1, 0.25); }, shirt, silhouette ? 0 : 0.06);
    p.Body([&] { Ellipse(cr, 0, 2.62, 0.42, 0.45); }, skin, silhouette ? 0 : 0.05);
    cairo_restore(cr);
}

/// Draws a prop at its size from Scenery.json into `packer` (a one-pixel stand-in while checking).
void AddProp(const BakeContext& ctx, AtlasPacker& packer, const std::string& name, const SceneryProp& prop) {
    const SceneryData& s = CurrentScenery();
    const int pw = std::max(1, static_cast<int>(std::lround(prop.width * s.propPixelsPerUnit)));
    const int ph = std::max(1, static_cast<int>(std::lround(prop.height * s.propPixelsPerUnit)));
    // the width sets the scale exactly; the height is then within a pixel
    const double ppu = pw / prop.width;
    Surface img = NewSurface(ctx.checking ? 1 : pw, ctx.checking ? 1 : ph);
    if (!ctx.checking) {
        cairo_t* cr = cairo_create(img.get());
        DrawSceneryProp(cr, name, ppu, pw / 2.0, ph);
        cairo_destroy(cr);
    }
    packer.Add(name, std::move(img), {0.5, 0.0}, ppu);
}

/// The props each chapter's levels show, handed out by SceneryPropSprite during the level step.
std::map<int, std::set<std::string>>& ChapterProps() {
    static std::map<int, std::set<std::string>> props;
    return props;
}

} // namespace

void BakeScenery(BakeContext& ctx) {
    SceneryData data = LoadScenery(ctx);
    UseScenery(data);
    const SceneryData& s = CurrentScenery();
    // a sheet per chapter for its backdrop, loaded with the chapter's levels, and one sheet of every prop
    const double bppu = s.backdropPixelsPerUnit;
    const int bw = static_cast<int>(std::lround(2 * BACKDROP_HALF_W * bppu));
    const int bh = static_cast<int>(std::lround(2 * BACKDROP_HALF_H * bppu));
    for (int n = 1; n <= SCENERY_CHAPTERS; ++n) {
        Surface img = NewSurface(ctx.checking ? 1 : bw, ctx.checking ? 1 : bh);
        if (!ctx.checking) {
            cairo_t* cr = cairo_create(img.get());
            DrawSceneryBackdrop(cr, n, bw / (2 * BACKDROP_HALF_W), bw / 2.0, bh / 2.0);
            cairo_destroy(cr);
        }
        AtlasPacker backdrop;
        backdrop.tightWidth = true;
        backdrop.Add(SCENERY_BACKDROP_REGION, std::move(img), {0.5, 0.5}, bw / (2 * BACKDROP_HALF_W));
        backdrop.Write(ctx, SceneryBackdropAtlas(s, n), SCENERY_SOURCE);
    }
    AtlasPacker packer;
    for (const auto& [name, prop] : s.props) AddProp(ctx, packer, name, prop);
    packer.Write(ctx, SceneryPropsAtlas(s), SCENERY_SOURCE);
}

std::string SceneryPropSprite(const BakeContext& ctx, int chapter, const std::string& prop) {
    const SceneryData& s = CurrentScenery();
    const std::string shared = SceneryPropsAtlas(s) + "#" + prop;
    if (!ctx.sprites.contains(shared) || !s.props.contains(prop)) return shared;
    ChapterProps()[chapter].insert(prop);
    return fmt::format("{}_{}#{}", SceneryPropsAtlas(s), chapter, prop);
}

void WriteChapterPropSheets(BakeContext& ctx) {
    const SceneryData& s = CurrentScenery();
    for (const auto& [chapter, names] : ChapterProps()) {
        AtlasPacker packer;
        packer.tightWidth = true;
        for (const std::string& name : names) AddProp(ctx, packer, name, s.props.find(name)->second);
        packer.Write(ctx, fmt::format("{}_{}", SceneryPropsAtlas(s), chapter), SCENERY_SOURCE);
    }
    ForgetChapterProps();
}

void ForgetChapterProps() { ChapterProps().clear(); }

void WriteScenerySheet(const std::string& file) {
    using namespace scenery;
    const SceneryData& s = CurrentScenery();
    if (s.chapters.empty()) return;
    constexpr double BPPU = 34, PPPU = 60;
    const int cellW = static_cast<int>(2 * BACKDROP_HALF_W * BPPU),
              cellH = static_cast<int>(2 * BACKDROP_HALF_H * BPPU);
    const int pad = 12, perRow = 4;
    const int propCols = 8, propCell = 200;
    const int propRows = (static_cast<int>(s.props.size()) + propCols - 1) / propCols;
    const int width = std::max(perRow * (cellW + pad) + pad, propCols * propCell + 2 * pad);
    const int backRows = (SCENERY_CHAPTERS + perRow - 1) / perRow;
    const int height = backRows * (cellH + pad) + pad + propRows * propCell + pad;
    Surface sheet = NewSurface(width, height);
    cairo_t* cr = cairo_create(sheet.get());
    SetColor(cr, Hex("#3A3A44"));
    cairo_paint(cr);
    for (int n = 1; n <= SCENERY_CHAPTERS; ++n) {
        const double x = pad + ((n - 1) % perRow) * (cellW + pad), y = pad + ((n - 1) / perRow) * (cellH + pad);
        cairo_save(cr);
        cairo_rectangle(cr, x, y, cellW, cellH);
        cairo_clip(cr);
        const double ox = x + cellW / 2.0, oy = y + cellH / 2.0;
        DrawSceneryBackdrop(cr, n, BPPU, ox, oy);
        cairo_translate(cr, ox, oy);
        cairo_scale(cr, BPPU, -BPPU);
        // the camera's view at 9:16 and the playable box, so the backdrop is judged where it is seen
        cairo_set_line_width(cr, 0.04);
        SetColor(cr, Rgba{1, 1, 1, 0.7});
        cairo_rectangle(cr, -2.8125, -5, 5.625, 10);
        cairo_stroke(cr);
        Figure(cr, -1.1, -3.0, true, s);
        Figure(cr, 1.2, -3.0, false, s);
        cairo_restore(cr);
    }
    // labels in the game's own font (the toy font API would pull in fontconfig's caches)
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    cairo_font_face_t* ff = nullptr;
    if (!s.fontFile.empty() && FT_Init_FreeType(&lib) == 0) {
        if (FT_New_Face(lib, s.fontFile.c_str(), 0, &face) == 0) ff = cairo_ft_font_face_create_for_ft_face(face, 0);
    }
    const double top = backRows * (cellH + pad) + pad;
    int i = 0;
    for (const auto& [name, prop] : s.props) {
        const double cx = pad + (i % propCols) * propCell + propCell / 2.0, cy = top + (i / propCols) * propCell;
        SetColor(cr, Hex("#F2EEE6"));
        cairo_rectangle(cr, cx - propCell / 2.0 + 4, cy + 4, propCell - 8, propCell - 8);
        cairo_fill(cr);
        const double k =
            std::min(1.0, std::min((propCell - 40) / (prop.width * PPPU), (propCell - 40) / (prop.height * PPPU)));
        DrawSceneryProp(cr, name, PPPU * k, cx, cy + propCell - 24);
        if (ff) {
            SetColor(cr, Hex("#3A3A44"));
            cairo_set_font_face(cr, ff);
            cairo_set_font_size(cr, 13);
            cairo_move_to(cr, cx - propCell / 2.0 + 10, cy + propCell - 8);
            cairo_show_text(cr, fmt::format("{} {}x{}", name, prop.width, prop.height).c_str());
        }
        ++i;
    }
    cairo_destroy(cr);
    if (ff) cairo_font_face_destroy(ff);
    if (face) FT_Done_Face(face);
    if (lib) FT_Done_FreeType(lib);
    cairo_surface_write_to_png(sheet.get(), file.c_str());
}

} // namespace figura::bake
