// The desktop icon, drawn afresh at every size rather than scaled from one picture, so the small ones stay
// crisp: a rounded tile with the menu's gradient, the logo's first letter and a star.
#include "tools/bake/BakeContext.h"
#include "tools/bake/Paint.h"
#include "tools/bake/Steps.h"

#include <cairo-ft.h>
#include <fmt/format.h>
#include <ft2build.h>

#include <cmath>
#include FT_FREETYPE_H

namespace figura::bake {

namespace {

constexpr const char* SOURCE = "ui/AppIcon.json";

struct IconArt {
    Rgba top, bottom, letter, star, ink;
    std::string glyph;
};

Rgba ToRgba(const std::array<double, 4>& c) { return {c[0], c[1], c[2], c[3]}; }

// Adds a closed five-pointed star to the path, leaving stroke and fill to the caller. Ten points,
// 36 degrees apart, alternate between the radii, starting with an outer one straight up, since y
// grows downwards.
void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner) {
    for (int i = 0; i < 10; ++i) {
        const double a = -PI / 2 + i * PI / 5;
        const double r = i % 2 ? inner : outer;
        if (i == 0) cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

Surface DrawIcon(int size, const IconArt& art, cairo_font_face_t* font) {
    Surface s = NewSurface(size, size);
    cairo_t* cr = cairo_create(s.get());
    const double n = size;
    const double inset = n * 0.04;
    const double tile = n - 2 * inset;
    // tile: gradient face, a darker rim at the bottom
    RoundRectPath(cr, inset, inset, tile, tile, tile * 0.22);
    SetColor(cr, art.bottom.Darker(0.78));
    cairo_fill(cr);
    // Same top and width but 5% of the icon shorter, so the darker shape stays visible as a strip
    // below, 12.8 pixels high at 256.
    RoundRectPath(cr, inset, inset, tile, tile - n * 0.05, tile * 0.22);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, inset, 0, inset + tile);
    cairo_pattern_add_color_stop_rgb(g, 0, art.top.r, art.top.g, art.top.b);
    cairo_pattern_add_color_stop_rgb(g, 1, art.bottom.r, art.bottom.g, art.bottom.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    // The context holds its own reference to the pattern, so this only gives up ours.
    cairo_pattern_destroy(g);

    // the letter, centred by its ink box, with a thick outline and a slight tilt
    cairo_set_font_face(cr, font);
    cairo_set_font_size(cr, n * 0.62);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, art.glyph.c_str(), &ext);
    cairo_save(cr);
    cairo_translate(cr, n * 0.47, n * 0.54);
    cairo_rotate(cr, -0.08);
    // Bearings run from the text origin to the ink. With a bearing of 4 and a width of 40 the text
    // starts at -24, so its ink spans -20 to 20 around the pivot.
    cairo_move_to(cr, -ext.x_bearing - ext.width / 2, -ext.y_bearing - ext.height / 2);
    cairo_text_path(cr, art.glyph.c_str());
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // At 16 pixels this is already 1.12, so the minimum of 1 matters only for sizes smaller than
    // BakeIcons accepts.
    cairo_set_line_width(cr, std::max(1.0, n * 0.07));
    SetColor(cr, art.ink);
    // The path is kept for the fill, which then covers the inner half of the outline.
    cairo_stroke_preserve(cr);
    SetColor(cr, art.letter);
    cairo_fill(cr);
    // Undoes the shift and tilt, as the star is placed in plain icon coordinates.
    cairo_restore(cr);

    // the star at the letter's shoulder; left out where it would be a smudge
    if (size >= 32) {
        StarPath(cr, n * 0.75, n * 0.27, n * 0.15, n * 0.065);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, n * 0.03);
        SetColor(cr, art.ink);
        cairo_stroke_preserve(cr);
        SetColor(cr, art.star);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(s.get());
    return s;
}

} // namespace

// Reads and checks the art first, then opens the font once and shares it between all sizes.
void BakeIcons(BakeContext& ctx) {
    if (!std::filesystem::exists(ctx.contentDir / SOURCE)) return; // fixture content without an icon
    const Json root = ctx.ReadJson(SOURCE);
    SourceReader src(SOURCE);
    src.RequireVersion(root);
    IconArt art;
    art.top = ToRgba(src.Color(src.Require(root, "top", ""), "top"));
    art.bottom = ToRgba(src.Color(src.Require(root, "bottom", ""), "bottom"));
    art.letter = ToRgba(src.Color(src.Require(root, "letterColor", ""), "letterColor"));
    art.star = ToRgba(src.Color(src.Require(root, "star", ""), "star"));
    art.ink = ToRgba(src.Color(src.Require(root, "ink", ""), "ink"));
    art.glyph = src.String(root, "letter", "");
    if (art.glyph.empty()) src.Fail("letter", "no letter to draw");
    const std::string font = src.String(root, "font", "");
    const auto fontFile = ctx.contentDir / font;
    const Json& sizes = src.Require(root, "sizes", "");
    if (!sizes.is_array() || sizes.empty()) src.Fail("sizes", "not a list of pixel sizes");

    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, fontFile.string().c_str(), 0, &face) != 0) {
        // `lib` is still null if FreeType itself failed to start.
        if (lib) FT_Done_FreeType(lib);
        src.Fail("font", fmt::format("cannot read \"{}\" as a font", font));
    }
    // Cairo uses the FreeType face without owning it, so the face must outlive `ff`. That sets the
    // order of the releases at the end.
    cairo_font_face_t* ff = cairo_ft_font_face_create_for_ft_face(face, 0);
    // A failure in the loop is kept here and reported only after the font handles are released.
    std::string error;
    for (size_t i = 0; i < sizes.size() && error.empty(); ++i) {
        // The type is tested before the value is read as a number.
        if (!sizes[i].is_number_integer() || sizes[i].get<int>() < 16 || sizes[i].get<int>() > 1024) {
            error = fmt::format("sizes[{}]: not a whole number of pixels from 16 to 1024", i);
            break;
        }
        const int n = sizes[i].get<int>();
        const auto out = ctx.OutPath(fmt::format("Icons/hicolor/{0}x{0}/apps/figura.png", n));
        // Placed after the size test, so a check pass still reports bad sizes.
        if (ctx.checking) continue; // the check pass paints and writes nothing
        Surface icon = DrawIcon(n, art, ff);
        if (cairo_surface_write_to_png(icon.get(), out.string().c_str()) != CAIRO_STATUS_SUCCESS)
            error = fmt::format("cannot write {}", out.string());
    }
    cairo_font_face_destroy(ff);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    if (!error.empty()) src.Fail("sizes", error);
}

} // namespace figura::bake
