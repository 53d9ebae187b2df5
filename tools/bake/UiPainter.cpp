// Every interface picture comes from the few helpers at the top: a rounded path, a soft shadow made by
// blurring the shape's own alpha, and a face with its darker rim. Glyphs are drawn in a unit box and
// scaled, white, so one set of icons sits on buttons of any colour.
#include "tools/bake/UiPainter.h"

#include "tools/bake/Paint.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace figura::bake {

namespace {

// Draws the interface pictures with cairo, each on its own surface, and returns them with an
// optional border. A shape is usually a function that only adds a path, so the same outline can be
// cast as a shadow, filled and stroked in turn. Glyph functions paint in a box from 0 to 1, and
// Icon scales that box to pixels and derives the shadow from the result. Painting order matters
// throughout: shadow first, then rim or outline, then face, then gloss. Blur obeys the shared
// draft switch, which must be set before drawing.
constexpr int SHADOW_BLUR = 5;
constexpr int SHADOW_DROP = 4;
// Comes to 5 * 2 + 4 = 14 pixels. Shapes drawn with this margin start at (14, 14), and their image
// is 28 pixels wider than the shape.
constexpr int MARGIN = SHADOW_BLUR * 2 + SHADOW_DROP; // room for the shadow around a shape

/// Three box passes over the premultiplied pixels: close to a gaussian, cheap, deterministic.
void Blur(cairo_surface_t* s, int radius) {
    // In draft mode the shadows stay hard-edged, but sizes and borders come out the same.
    if (radius <= 0 || UiPainter::draft) return;
    // Cairo must finish pending drawing before the bytes are read directly, and must be told
    // afterwards that they changed. The matching call is at the end.
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    // Both buffers fit the longer side, so the row pass and the column pass can share them.
    std::vector<double> line(std::max(w, h) * 4), out(std::max(w, h) * 4);
    // Blurs count lines of len pixels each. The at function turns line, position and channel into
    // a byte address, which lets one body serve rows and columns.
    auto pass = [&](int count, int len, auto at) {
        for (int i = 0; i < count; ++i) {
            // The line is copied out first, so every average uses the values from before this pass
            // and not neighbours already blurred.
            for (int k = 0; k < len; ++k)
                for (int c = 0; c < 4; ++c) line[k * 4 + c] = *at(i, k, c);
            for (int k = 0; k < len; ++k)
                for (int c = 0; c < 4; ++c) {
                    double sum = 0;
                    for (int d = -radius; d <= radius; ++d) {
                        const int q = k + d;
                        // Pixels beyond the edge add nothing, yet the sum is still divided by the
                        // full window, so the outside counts as transparent. With radius 1, a lone
                        // 90 spreads to 30, 30, 30.
                        if (q >= 0 && q < len) sum += line[q * 4 + c];
                    }
                    out[k * 4 + c] = sum / (2 * radius + 1);
                }
            for (int k = 0; k < len; ++k)
                for (int c = 0; c < 4; ++c) *at(i, k, c) = static_cast<unsigned char>(std::lround(out[k * 4 + c]));
        }
    };
    for (int p = 0; p < 3; ++p) {
        pass(h, w, [&](int row, int k, int c) { return data + row * stride + k * 4 + c; });
        pass(w, h, [&](int col, int k, int c) { return data + k * stride + col * 4 + c; });
    }
    cairo_surface_mark_dirty(s);
}

/// Paints `shape` (a path builder) as a soft shadow into `cr`'s surface of size w x h.
void Shadow(cairo_t* cr, int w, int h, const std::function<void(cairo_t*)>& shape, double alpha, double drop) {
    Surface sh = NewSurface(w, h);
    cairo_t* s = cairo_create(sh.get());
    cairo_translate(s, 0, drop);
    shape(s);
    cairo_set_source_rgba(s, 0.25, 0.12, 0.05, alpha);
    cairo_fill(s);
    cairo_destroy(s);
    Blur(sh.get(), SHADOW_BLUR);
    cairo_set_source_surface(cr, sh.get(), 0, 0);
    cairo_paint(cr);
}

/// Face with a lighter top, and a gloss band across its upper part.
void Face(cairo_t* cr, const std::function<void(cairo_t*)>& shape, Rgba face, double top, double bottom) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, top, 0, bottom);
    const Rgba hi = face.Lighter(0.18);
    cairo_pattern_add_color_stop_rgba(g, 0, hi.r, hi.g, hi.b, hi.a);
    cairo_pattern_add_color_stop_rgba(g, 1, face.r, face.g, face.b, face.a);
    shape(cr);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// ---- glyphs, in a unit box (y down) ----

void Triangle(cairo_t* cr, double x0, double y0, double x1, double y1, double x2, double y2, double round) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_close_path(cr);
    cairo_set_line_width(cr, round);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
}

// Erases to transparent whatever path paints, so the function passed in must fill or stroke by
// itself. It erases everything on the surface at that spot, which is why glyphs are drawn on a
// separate surface. Restoring brings back the operator along with any line width or cap set
// inside.
void Cut(cairo_t* cr, const std::function<void()>& path) {
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    path();
    cairo_restore(cr);
}

// With rounding 0.12 the triangle grows by 0.06, so its left side, given as 0.32, is seen at 0.26.
void GlyphPlay(cairo_t* cr) { Triangle(cr, 0.32, 0.2, 0.32, 0.8, 0.82, 0.5, 0.12); }

void GlyphNext(cairo_t* cr) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 0.16);
    cairo_move_to(cr, 0.18, 0.5);
    cairo_line_to(cr, 0.62, 0.5);
    cairo_stroke(cr);
    // The head starts at 0.5 while the shaft runs on to 0.62, so the shaft's round end is buried
    // in the head.
    Triangle(cr, 0.5, 0.22, 0.5, 0.78, 0.86, 0.5, 0.08);
}

// Mirrors the next arrow: x becomes 1 - x, so the tip at 0.86 lands on 0.14. The flip stays on cr,
// which is harmless because Icon discards the context after one glyph.
void GlyphBack(cairo_t* cr) {
    cairo_translate(cr, 1, 0);
    cairo_scale(cr, -1, 1);
    GlyphNext(cr);
}

// The first tip at 0.46 reaches past the second base at 0.44, so the two triangles join into one
// shape.
void GlyphSkip(cairo_t* cr) {
    Triangle(cr, 0.14, 0.24, 0.14, 0.76, 0.46, 0.5, 0.08);
    Triangle(cr, 0.44, 0.24, 0.44, 0.76, 0.76, 0.5, 0.08);
    RoundRectPath(cr, 0.76, 0.2, 0.11, 0.6, 0.05);
    cairo_fill(cr);
}

void GlyphGear(cairo_t* cr) {
    const int teeth = 8;
    const double ro = 0.44, ri = 0.33;
    cairo_translate(cr, 0.5, 0.5);
    // Each tooth takes four points, two on the outer radius and two on the inner one, 32 in all.
    for (int i = 0; i < teeth * 4; ++i) {
        // The half step centres a tooth on angle zero: points 0 and 1 fall at -5.625 and +5.625
        // degrees.
        const double a = (i - 0.5) * 2 * PI / (teeth * 4);
        const double r = (i % 4 == 0 || i % 4 == 1) ? ro : ri;
        const double ax = r * std::cos(a), ay = r * std::sin(a);
        if (i == 0) cairo_move_to(cr, ax, ay);
        else cairo_line_to(cr, ax, ay);
    }
    cairo_close_path(cr);
    cairo_set_line_width(cr, 0.06);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
    Cut(cr, [&] {
        cairo_arc(cr, 0, 0, 0.14, 0, 2 * PI);
        cairo_fill(cr);
    });
}

void NoteShape(cairo_t* cr) {
    // Squashes and tilts a circle into a note head. The path keeps its shape when the transform is
    // restored, so it can be filled afterwards.
    auto head = [&](double x, double y) {
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, -0.45);
        cairo_scale(cr, 1.0, 0.74);
        cairo_arc(cr, 0, 0, 0.13, 0, 2 * PI);
        cairo_restore(cr);
        cairo_fill(cr);
    };
    head(0.3, 0.74);
    head(0.7, 0.66);
    cairo_set_line_width(cr, 0.08);
    cairo_move_to(cr, 0.4, 0.72);
    cairo_line_to(cr, 0.4, 0.26);
    cairo_move_to(cr, 0.8, 0.64);
    cairo_line_to(cr, 0.8, 0.18);
    cairo_stroke(cr);
    // The beam runs from 0.36 to 0.84, the outer sides of the two 0.08 wide stems at 0.4 and 0.8,
    // and it covers their flat tops.
    cairo_move_to(cr, 0.36, 0.2);
    cairo_line_to(cr, 0.84, 0.1);
    cairo_line_to(cr, 0.84, 0.26);
    cairo_line_to(cr, 0.36, 0.36);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void Slash(cairo_t* cr) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // A wider line is erased first, so the 0.1 slash has a clear gap of 0.06 on both sides.
    // Without it the slash would melt into a glyph of the same colour.
    Cut(cr, [&] {
        cairo_set_line_width(cr, 0.22);
        cairo_move_to(cr, 0.14, 0.14);
        cairo_line_to(cr, 0.86, 0.86);
        cairo_stroke(cr);
    });
    cairo_set_line_width(cr, 0.1);
    cairo_move_to(cr, 0.14, 0.14);
    cairo_line_to(cr, 0.86, 0.86);
    cairo_stroke(cr);
}

void GlyphMusic(cairo_t* cr) { NoteShape(cr); }
void GlyphMusicOff(cairo_t* cr) {
    NoteShape(cr);
    Slash(cr);
}

void SpeakerShape(cairo_t* cr) {
    cairo_move_to(cr, 0.12, 0.38);
    cairo_line_to(cr, 0.28, 0.38);
    cairo_line_to(cr, 0.5, 0.18);
    cairo_line_to(cr, 0.5, 0.82);
    cairo_line_to(cr, 0.28, 0.62);
    cairo_line_to(cr, 0.12, 0.62);
    cairo_close_path(cr);
    cairo_set_line_width(cr, 0.06);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
}

void GlyphSound(cairo_t* cr) {
    SpeakerShape(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 0.08);
    // Each arc is stroked before the next one begins, because cairo joins an arc to the current
    // point with a straight line. Both are centred on the speaker's front edge and span about 52
    // degrees up and down.
    cairo_arc(cr, 0.5, 0.5, 0.17, -0.9, 0.9);
    cairo_stroke(cr);
    cairo_arc(cr, 0.5, 0.5, 0.33, -0.9, 0.9);
    cairo_stroke(cr);
}

void GlyphSoundOff(cairo_t* cr) {
    SpeakerShape(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 0.09);
    cairo_move_to(cr, 0.62, 0.36);
    cairo_line_to(cr, 0.88, 0.64);
    cairo_move_to(cr, 0.88, 0.36);
    cairo_line_to(cr, 0.62, 0.64);
    cairo_stroke(cr);
}

void GlyphShield(cairo_t* cr) {
    cairo_move_to(cr, 0.5, 0.1);
    cairo_curve_to(cr, 0.62, 0.18, 0.76, 0.2, 0.86, 0.2);
    cairo_curve_to(cr, 0.86, 0.56, 0.74, 0.78, 0.5, 0.92);
    cairo_curve_to(cr, 0.26, 0.78, 0.14, 0.56, 0.14, 0.2);
    cairo_curve_to(cr, 0.24, 0.2, 0.38, 0.18, 0.5, 0.1);
    cairo_close_path(cr);
    cairo_fill(cr);
    Cut(cr, [&] {
        cairo_set_line_width(cr, 0.1);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cr, 0.33, 0.5);
        cairo_line_to(cr, 0.46, 0.63);
        cairo_line_to(cr, 0.68, 0.38);
        cairo_stroke(cr);
    });
}

void GlyphGrid(cairo_t* cr) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Cells of 0.2 at steps of 0.27 leave gaps of 0.07 and end at 0.13 + 0.54 + 0.2 =
            // 0.87, which keeps the grid centred.
            RoundRectPath(cr, 0.13 + c * 0.27, 0.13 + r * 0.27, 0.2, 0.2, 0.05);
            cairo_fill(cr);
        }
}

void GlyphBag(cairo_t* cr) {
    cairo_set_line_width(cr, 0.08);
    // With y pointing down, angles from PI to 2 * PI give the upper half of the circle, here the
    // handle. Its ends at 0.35 and 0.65 line up with the two holes cut below.
    cairo_arc(cr, 0.5, 0.36, 0.15, PI, 2 * PI);
    cairo_stroke(cr);
    cairo_move_to(cr, 0.2, 0.34);
    cairo_line_to(cr, 0.8, 0.34);
    cairo_line_to(cr, 0.86, 0.86);
    cairo_line_to(cr, 0.14, 0.86);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
    Cut(cr, [&] {
        cairo_arc(cr, 0.35, 0.46, 0.045, 0, 2 * PI);
        cairo_fill(cr);
        cairo_arc(cr, 0.65, 0.46, 0.045, 0, 2 * PI);
        cairo_fill(cr);
    });
}

void GlyphBulb(cairo_t* cr) {
    // Sweeps 252 degrees over the top, from 144 to 396, and leaves the bottom open. The next two
    // points and the closing line turn the opening into a tapering neck.
    cairo_arc(cr, 0.5, 0.4, 0.27, PI * 0.8, PI * 2.2);
    cairo_line_to(cr, 0.62, 0.72);
    cairo_line_to(cr, 0.38, 0.72);
    cairo_close_path(cr);
    cairo_fill(cr);
    RoundRectPath(cr, 0.37, 0.76, 0.26, 0.07, 0.03);
    cairo_fill(cr);
    RoundRectPath(cr, 0.41, 0.86, 0.18, 0.07, 0.03);
    cairo_fill(cr);
    Cut(cr, [&] {
        cairo_set_line_width(cr, 0.06);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_arc(cr, 0.5, 0.4, 0.16, PI * 1.1, PI * 1.5);
        cairo_stroke(cr);
    });
}

void GlyphReplay(cairo_t* cr) {
    cairo_set_line_width(cr, 0.14);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Runs from -63 to 243 degrees, which leaves a gap of 54 degrees at the top for the arrow
    // head.
    cairo_arc(cr, 0.5, 0.53, 0.29, -PI * 0.35, PI * 1.35);
    cairo_stroke(cr);
    // arrow head at the open end (upper right), pointing along the turn
    const double a = -PI * 0.35;
    // The arc's starting point, about (0.63, 0.27). It repeats the arc's centre and radius, so a
    // change to either must be made in both places.
    const double x = 0.5 + 0.29 * std::cos(a), y = 0.53 + 0.29 * std::sin(a);
    Triangle(cr, x - 0.2, y - 0.12, x + 0.1, y - 0.22, x + 0.06, y + 0.12, 0.06);
}

void GlyphClose(cairo_t* cr) {
    cairo_set_line_width(cr, 0.16);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 0.25, 0.25);
    cairo_line_to(cr, 0.75, 0.75);
    cairo_move_to(cr, 0.75, 0.25);
    cairo_line_to(cr, 0.25, 0.75);
    cairo_stroke(cr);
}

void GlyphTick(cairo_t* cr) {
    cairo_set_line_width(cr, 0.17);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 0.22, 0.52);
    cairo_line_to(cr, 0.42, 0.72);
    cairo_line_to(cr, 0.78, 0.3);
    cairo_stroke(cr);
}

void GlyphHome(cairo_t* cr) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 0.08);
    cairo_move_to(cr, 0.5, 0.14);
    cairo_line_to(cr, 0.88, 0.48);
    cairo_line_to(cr, 0.78, 0.48);
    cairo_line_to(cr, 0.78, 0.86);
    cairo_line_to(cr, 0.22, 0.86);
    cairo_line_to(cr, 0.22, 0.48);
    cairo_line_to(cr, 0.12, 0.48);
    cairo_close_path(cr);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
    Cut(cr, [&] {
        // The door ends at 0.86, but the outline's stroke carries the wall down to 0.90, so a thin
        // sill remains below the opening.
        RoundRectPath(cr, 0.42, 0.6, 0.16, 0.26, 0.04);
        cairo_fill(cr);
    });
}

// Only builds the path, so GlyphHeart can fill it plainly and Emblem can shadow, outline and shade
// it. The right half mirrors the left around x = 0.5, as 0.18 and 0.82 do, so edits need to be
// made in pairs.
void HeartPath(cairo_t* cr) {
    cairo_move_to(cr, 0.5, 0.88);
    cairo_curve_to(cr, 0.18, 0.66, 0.04, 0.46, 0.08, 0.3);
    cairo_curve_to(cr, 0.12, 0.1, 0.4, 0.06, 0.5, 0.28);
    cairo_curve_to(cr, 0.6, 0.06, 0.88, 0.1, 0.92, 0.3);
    cairo_curve_to(cr, 0.96, 0.46, 0.82, 0.66, 0.5, 0.88);
    cairo_close_path(cr);
}

// Ten points 36 degrees apart, starting straight up and switching between radius 0.46 and 0.21.
// The centre sits at 0.54 because a star reaches higher than it does low: the top is at 0.08 and
// the lower tips are near 0.91, so the margins match.
void StarPath(cairo_t* cr) {
    for (int i = 0; i < 10; ++i) {
        const double a = -PI / 2 + i * PI / 5;
        const double r = i % 2 == 0 ? 0.46 : 0.21;
        const double x = 0.5 + r * std::cos(a), y = 0.54 + r * std::sin(a);
        if (i == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void GlyphHeart(cairo_t* cr) {
    HeartPath(cr);
    cairo_fill(cr);
}

void GlyphStar(cairo_t* cr) {
    StarPath(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 0.06);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
}

void GlyphLock(cairo_t* cr) {
    // shackle, then the body over its feet, then the keyhole cut out of the body
    cairo_set_line_width(cr, 0.11);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 0.32, 0.5);
    cairo_line_to(cr, 0.32, 0.36);
    cairo_arc(cr, 0.5, 0.36, 0.18, PI, 2 * PI);
    cairo_line_to(cr, 0.68, 0.5);
    cairo_stroke(cr);
    // The body begins at 0.46, above the shackle's ends at 0.5, so their round caps disappear
    // behind it.
    RoundRectPath(cr, 0.2, 0.46, 0.6, 0.42, 0.09);
    cairo_fill(cr);
    Cut(cr, [&] {
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0.5, 0.62, 0.065, 0, 2 * PI);
        cairo_fill(cr);
        RoundRectPath(cr, 0.47, 0.63, 0.06, 0.14, 0.02);
        cairo_fill(cr);
    });
}

void GlyphVideo(cairo_t* cr) {
    RoundRectPath(cr, 0.08, 0.28, 0.6, 0.44, 0.09);
    cairo_fill(cr);
    Triangle(cr, 0.66, 0.5, 0.92, 0.3, 0.92, 0.7, 0.06);
    // Triangle both fills and strokes, and both erase while Cut is active, so the play mark gets
    // rounded corners too.
    Cut(cr, [&] { Triangle(cr, 0.3, 0.39, 0.3, 0.61, 0.48, 0.5, 0.03); });
}

void GlyphWifiOff(cairo_t* cr) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 0.08);
    for (double r : {0.18, 0.32, 0.46}) {
        // Quarter circles from 225 to 315 degrees, opening upward from a shared centre at (0.5,
        // 0.8).
        cairo_arc(cr, 0.5, 0.8, r, PI * 1.25, PI * 1.75);
        cairo_stroke(cr);
    }
    cairo_arc(cr, 0.5, 0.8, 0.06, 0.0, PI * 2.0);
    cairo_fill(cr);
    // This slash is drawn straight over the arcs, without the erased gap that Slash makes.
    cairo_set_line_width(cr, 0.09);
    cairo_move_to(cr, 0.18, 0.14);
    cairo_line_to(cr, 0.82, 0.86);
    cairo_stroke(cr);
}

// Built on first use and shared by Icon and GlyphNames, so a new glyph needs only its function and
// a row here. The std::less<> comparator lets Icon search with a string_view without making a
// string.
const std::map<std::string, void (*)(cairo_t*), std::less<>>& Glyphs() {
    static const std::map<std::string, void (*)(cairo_t*), std::less<>> table{
        {"play", GlyphPlay},          {"next", GlyphNext},     {"back", GlyphBack},          {"skip", GlyphSkip},
        {"gear", GlyphGear},          {"music", GlyphMusic},   {"music_off", GlyphMusicOff}, {"sound", GlyphSound},
        {"sound_off", GlyphSoundOff}, {"shield", GlyphShield}, {"grid", GlyphGrid},          {"bag", GlyphBag},
        {"bulb", GlyphBulb},          {"replay", GlyphReplay}, {"close", GlyphClose},        {"home", GlyphHome},
        {"heart", GlyphHeart},        {"star", GlyphStar},     {"lock", GlyphLock},          {"video", GlyphVideo},
        {"wifi_off", GlyphWifiOff},   {"tick", GlyphTick},
    };
    return table;
}

} // namespace

namespace UiPainter {

std::vector<std::string> GlyphNames() {
    std::vector<std::string> names;
    for (const auto& [k, v] : Glyphs()) names.push_back(k);
    return names;
}

// Draws a face raised depth pixels above a darker rim. A 200 x 80 button with depth 6 fills an
// image of 228 x 114. A circle takes its radius from w, and h only places its centre.
Painted Button(Shape shape, int w, int h, Rgba face, int depth, double radius) {
    const int W = w + 2 * MARGIN, H = h + depth + 2 * MARGIN;
    Painted p{NewSurface(W, H), {}};
    cairo_t* cr = cairo_create(p.image.get());
    const double x = MARGIN, y = MARGIN;
    // Half the shorter side gives a pill fully round ends: 200 x 80 has r = 40.
    const double r = shape == Shape::RoundRect ? radius : std::min(w, h) / 2.0;
    // Returns a path builder for the button moved down by oy. It captures by value because it
    // outlives this call and is used later by Shadow and Face.
    auto body = [&](double oy) {
        return [=](cairo_t* c) {
            if (shape == Shape::Circle) {
                cairo_new_sub_path(c);
                cairo_arc(c, x + w / 2.0, y + oy + h / 2.0, w / 2.0, 0, 2 * PI);
            } else {
                RoundRectPath(c, x, y + oy, w, h, r);
            }
        };
    };
    // The lowered shape casts the shadow, so it falls from the rim and not from the face.
    Shadow(cr, W, H, body(depth), 0.35, SHADOW_DROP);
    // rim: the same shape pushed down, darker, with an ink edge around both
    const Rgba rim = face.Darker(0.72), ink = face.Darker(0.5);
    // The whole lowered shape is filled, and the face then covers all but its bottom strip of
    // depth pixels.
    body(depth)(cr);
    SetColor(cr, rim);
    cairo_fill(cr);
    Face(cr, body(0), face, y, y + h);
    // gloss across the upper face
    cairo_save(cr);
    body(0)(cr);
    // Keeps the gloss inside the face. The restore below drops the clip again, or the edge stroke
    // would be trimmed to the face and lost along the rim.
    cairo_clip(cr);
    // Shortens the gloss by 0.6 of the corner radius at each end, with the radius capped at a
    // quarter of the width. For w = 200 and r = 40 that gives 200 - 48 = 152.
    const double gw = w - 2 * std::min(r, w / 4.0) * 0.6;
    RoundRectPath(cr, x + (w - gw) / 2, y + h * 0.08, gw, h * 0.34, h * 0.17);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.22);
    cairo_fill(cr);
    cairo_restore(cr);
    // edge
    cairo_set_line_width(cr, 2.5);
    SetColor(cr, ink.WithAlpha(0.85));
    if (shape == Shape::Circle) {
        cairo_new_sub_path(cr);
        // The upper half circle follows the face and the lower half follows the rim. Cairo links
        // them with straight sides, so one line goes round both.
        cairo_arc(cr, x + w / 2.0, y + h / 2.0, w / 2.0 - 1, PI, 2 * PI);
        cairo_arc(cr, x + w / 2.0, y + depth + h / 2.0, w / 2.0 - 1, 0, PI);
        cairo_close_path(cr);
    } else {
        RoundRectPath(cr, x + 1, y + 1, w - 2, h + depth - 2, r);
    }
    cairo_stroke(cr);
    cairo_destroy(cr);
    if (shape != Shape::Circle) {
        // Covers the margin, the rounded corner and 2 spare pixels. With r = 40 and depth 6 the
        // sides are 56, and the entry raised by depth is 62, since the rim makes that end taller.
        // Circles keep an empty border.
        const int side = static_cast<int>(std::ceil(r)) + MARGIN + 2;
        p.border = {side, side + depth, side, side};
    }
    return p;
}

// Fills the outer shape with the rim colour and lays the face inside it, inset by rimWidth. A
// positive frameWidth makes a hollow frame with a flat band, and otherwise the face is solid with
// a gradient.
Painted Panel(int w, int h, double radius, Rgba fill, Rgba rim, double rimWidth, double frameWidth) {
    const int W = w + 2 * MARGIN, H = h + 2 * MARGIN;
    Painted p{NewSurface(W, H), {}};
    cairo_t* cr = cairo_create(p.image.get());
    const double x = MARGIN, y = MARGIN;
    auto outer = [=](cairo_t* c) { RoundRectPath(c, x, y, w, h, radius); };
    Shadow(cr, W, H, outer, 0.3, SHADOW_DROP);
    outer(cr);
    SetColor(cr, rim);
    cairo_fill(cr);
    const double inset = rimWidth;
    if (frameWidth > 0) {
        // a frame: the face is a band, the middle shows whatever is behind the popup
        RoundRectPath(cr, x + inset, y + inset, w - 2 * inset, h - 2 * inset, radius - inset);
        SetColor(cr, fill);
        cairo_fill(cr);
        const double hole = inset + frameWidth;
        // Erases the rim, band and shadow together, so the middle is fully transparent. With rim 6
        // and frame 20 the hole starts 26 pixels in, and a radius of 24 would turn negative, so 4
        // is used.
        Cut(cr, [&] {
            RoundRectPath(cr, x + hole, y + hole, w - 2 * hole, h - 2 * hole, std::max(4.0, radius - hole));
            cairo_fill(cr);
        });
        // inner lip so the cut edge reads as a window
        RoundRectPath(cr, x + hole - 2, y + hole - 2, w - 2 * hole + 4, h - 2 * hole + 4,
                      std::max(4.0, radius - hole) + 2);
        cairo_set_line_width(cr, 4);
        SetColor(cr, rim);
        cairo_stroke(cr);
    } else {
        Face(
            cr,
            [&](cairo_t* c) { RoundRectPath(c, x + inset, y + inset, w - 2 * inset, h - 2 * inset, radius - inset); },
            fill, y, y + h);
    }
    cairo_destroy(cr);
    // The larger of the corner radius and the frame's thickness decides, so neither is cut by the
    // border. Radius 24 with rim 6 and frame 20 gives 26 + 14 + 4 = 44.
    const int side = static_cast<int>(std::ceil(std::max(radius, rimWidth + frameWidth))) + MARGIN + 4;
    p.border = {side, side, side, side};
    return p;
}

// Returns false and leaves out untouched when the glyph is unknown. On success the image is size +
// 12 pixels square, so 64 gives 76.
bool Icon(std::string_view glyph, int size, Rgba color, Painted& out) {
    auto it = Glyphs().find(glyph);
    if (it == Glyphs().end()) return false;
    const int pad = 6, W = size + 2 * pad;
    // The glyph gets its own surface so that Cut erases only glyph pixels, and so that its alpha
    // can serve as the shadow's mask.
    Surface shape = NewSurface(W, W);
    cairo_t* s = cairo_create(shape.get());
    cairo_translate(s, pad, pad);
    // Makes the unit box size pixels wide. Line widths inside the glyph scale with it, so
    // proportions hold at any size.
    cairo_scale(s, size, size);
    SetColor(s, color);
    it->second(s);
    cairo_destroy(s);
    out.image = NewSurface(W, W);
    cairo_t* cr = cairo_create(out.image.get());
    // drop shadow: the glyph's own alpha, darkened, a little lower
    Surface sh = NewSurface(W, W);
    cairo_t* c2 = cairo_create(sh.get());
    cairo_set_source_rgba(c2, 0.2, 0.1, 0.05, 0.35);
    // Paints the shadow colour only where the glyph is opaque, so its holes stay open in the
    // shadow as well. The 2 pixel drop plus 3 from the blur's three passes fits into the padding
    // of 6.
    cairo_mask_surface(c2, shape.get(), 0, 2);
    cairo_destroy(c2);
    Blur(sh.get(), 1);
    cairo_set_source_surface(cr, sh.get(), 0, 0);
    cairo_paint(cr);
    cairo_set_source_surface(cr, shape.get(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return true;
}

namespace {
// Shared by Heart and Star, which differ only in the path. That path must be given in the unit box
// and must not paint anything itself.
Painted Emblem(int size, Rgba fill, Rgba ink, void (*path)(cairo_t*)) {
    const int pad = MARGIN / 2, W = size + 2 * pad;
    Painted p{NewSurface(W, W), {}};
    cairo_t* cr = cairo_create(p.image.get());
    // The transform is undone before anything is stroked, so the outline width below is in pixels
    // and not in units of the box.
    auto shape = [&](cairo_t* c) {
        cairo_save(c);
        cairo_translate(c, pad, pad);
        cairo_scale(c, size, size);
        path(c);
        cairo_restore(c);
    };
    Shadow(cr, W, W, shape, 0.3, 2);
    shape(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The face is painted over the inner half of this line, so only the outer half shows. At size
    // 64 the line is 5.76 wide and 2.88 remains visible; small sizes keep at least 3.
    cairo_set_line_width(cr, std::max(3.0, size * 0.09));
    SetColor(cr, ink);
    cairo_stroke_preserve(cr);
    Face(
        cr, [](cairo_t*) {}, fill, pad, pad + size);
    cairo_new_path(cr);
    // highlight blob on the upper left
    cairo_save(cr);
    // The face's fill used up the path, so it is built again to keep the highlight inside the
    // shape.
    shape(cr);
    cairo_clip(cr);
    cairo_translate(cr, pad + size * 0.3, pad + size * 0.3);
    cairo_scale(cr, size * 0.14, size * 0.09);
    cairo_rotate(cr, -0.6);
    cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_destroy(cr);
    return p;
}
} // namespace

Painted Heart(int size, Rgba fill, Rgba ink) { return Emblem(size, fill, ink, HeartPath); }
Painted Star(int size, Rgba fill, Rgba ink) { return Emblem(size, fill, ink, StarPath); }

// Draws the text letter by letter in layers that share one set of measured advances, so shadow,
// ink, white rim and colour line up. Each byte of text is taken as one letter.
Painted Logo(const std::string& text, int height, const std::vector<Rgba>& colors, Rgba ink,
             const std::string& fontFile) {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    Painted p;
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, fontFile.c_str(), 0, &face) != 0) {
        // If the library started but the font did not open, the library still has to be released.
        // No face exists at this point.
        if (lib) FT_Done_FreeType(lib);
        return p; // the caller reports the missing font
    }
    cairo_font_face_t* ff = cairo_ft_font_face_create_for_ft_face(face, 0);
    // measure
    Surface probe = NewSurface(1, 1);
    cairo_t* m = cairo_create(probe.get());
    cairo_set_font_face(m, ff);
    cairo_set_font_size(m, height);
    std::vector<cairo_text_extents_t> ext(text.size());
    double total = 0;
    const double gap = height * 0.02;
    for (size_t i = 0; i < text.size(); ++i) {
        const std::string ch(1, text[i]);
        cairo_text_extents(m, ch.c_str(), &ext[i]);
        total += ext[i].x_advance + gap;
    }
    cairo_destroy(m);
    // Height 100 gives an outline of 16, a height of 135 + 32 + 28 = 195 and a baseline at 130.
    // That leaves 35 pixels below the baseline for letters that hang down, beside the outline and
    // margin.
    const double outline = height * 0.16;
    const int W = static_cast<int>(total + 2 * outline + 2 * MARGIN),
              H = static_cast<int>(height * 1.35 + 2 * outline + 2 * MARGIN);
    p.image = NewSurface(W, H);
    cairo_t* cr = cairo_create(p.image.get());
    cairo_set_font_face(cr, ff);
    cairo_set_font_size(cr, height);
    const double baseline = MARGIN + outline + height * 1.0;
    // Adds each letter's outline to the path on c. With each set, paint runs after every letter
    // and must use up the path, or the next letter would be joined to it. Without it the whole
    // word stays as one path and paint may be empty.
    auto letters = [&](cairo_t* c, bool each, const std::function<void(size_t)>& paint) {
        double x = MARGIN + outline;
        for (size_t i = 0; i < text.size(); ++i) {
            const std::string ch(1, text[i]);
            cairo_save(c);
            // a gentle wave: alternate tilt and lift
            const double cx = x + ext[i].x_advance / 2;
            // The origin moves to the middle of the letter's baseline, so the tilt turns it about
            // that point. Odd letters rise by 6% of the height and lean the other way, about 4
            // degrees.
            cairo_translate(c, cx, baseline - (i % 2 ? height * 0.06 : 0));
            cairo_rotate(c, (i % 2 ? 0.07 : -0.07));
            cairo_move_to(c, -ext[i].x_advance / 2, 0);
            cairo_text_path(c, ch.c_str());
            // Restored before painting, so the colour gradient runs straight down the image and
            // does not tilt with the letter.
            cairo_restore(c);
            if (each) paint(i);
            x += ext[i].x_advance + gap;
        }
    };
    Shadow(
        cr, W, H,
        [&](cairo_t* c) {
            // Shadow works with a context of its own, which has none of cr's font settings, so
            // they are set again.
            cairo_set_font_face(c, ff);
            cairo_set_font_size(c, height);
            letters(c, false, {});
            cairo_set_line_width(c, outline * 2);
            cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke_preserve(c);
        },
        0.4, SHADOW_DROP + 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // thick ink outline under everything
    letters(cr, false, {});
    // Strokes are centred on the letter's edge, so twice the outline reaches one outline outward.
    // At height 100 the ink extends 16 pixels and the white line below 6.4, which leaves an ink
    // band between them.
    cairo_set_line_width(cr, outline * 2);
    SetColor(cr, ink);
    cairo_stroke(cr);
    // white inner rim, then each letter's colour with a light top
    letters(cr, false, {});
    cairo_set_line_width(cr, outline * 0.8);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_stroke(cr);
    letters(cr, true, [&](size_t i) {
        // Colours repeat when the text is longer than the list: with three colours, the fourth
        // letter takes the first again.
        const Rgba c = colors.empty() ? Rgba{} : colors[i % colors.size()];
        cairo_pattern_t* g = cairo_pattern_create_linear(0, baseline - height * 0.8, 0, baseline);
        const Rgba hi = c.Lighter(0.3);
        cairo_pattern_add_color_stop_rgba(g, 0, hi.r, hi.g, hi.b, 1);
        cairo_pattern_add_color_stop_rgba(g, 0.55, c.r, c.g, c.b, 1);
        cairo_pattern_add_color_stop_rgba(g, 1, c.Darker(0.85).r, c.Darker(0.85).g, c.Darker(0.85).b, 1);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    });
    cairo_destroy(cr);
    // Released from user to owner: the contexts are gone, then cairo's font face goes, then the
    // FreeType face it was made from, and the library last.
    cairo_font_face_destroy(ff);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return p;
}

// Draws two notched tails and a band over them. The tails hang a third of the height lower, which
// the image height allows for: h = 60 gives 60 + 20 + 28 = 108.
Painted Ribbon(int w, int h, Rgba face, Rgba ink) {
    const int W = w + 2 * MARGIN, H = h + h / 3 + 2 * MARGIN;
    Painted p{NewSurface(W, H), {}};
    cairo_t* cr = cairo_create(p.image.get());
    const double x = MARGIN, y = MARGIN, tail = h * 0.55, drop = h / 3.0;
    // For h = 60 a tail measures 33. The band starts 19.8 in from the side and the tail runs to
    // 29.7, so the overlap hides the tail's inner end.
    auto band = [=](cairo_t* c) { RoundRectPath(c, x + tail * 0.6, y, w - tail * 1.2, h, h * 0.18); };
    auto tails = [=](cairo_t* c) {
        for (int side = 0; side < 2; ++side) {
            // One outline serves both ends: s flips the direction and ox picks the side, so the
            // notch points inward on each.
            const double s = side == 0 ? 1 : -1, ox = side == 0 ? x : x + w;
            cairo_move_to(c, ox + s * tail * 0.9, y + drop);
            cairo_line_to(c, ox, y + drop);
            cairo_line_to(c, ox + s * tail * 0.35, y + drop + h / 2.0);
            cairo_line_to(c, ox, y + drop + h);
            cairo_line_to(c, ox + s * tail * 0.9, y + drop + h);
            cairo_close_path(c);
        }
    };
    Shadow(
        cr, W, H,
        [&](cairo_t* c) {
            band(c);
            tails(c);
        },
        0.3, SHADOW_DROP);
    tails(cr);
    SetColor(cr, face.Darker(0.75));
    cairo_fill_preserve(cr);
    SetColor(cr, ink);
    cairo_set_line_width(cr, 3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    band(cr);
    SetColor(cr, ink);
    // The face covers the inner half of this line, which leaves 3 pixels of ink around the band.
    cairo_set_line_width(cr, 6);
    cairo_stroke_preserve(cr);
    Face(
        cr, [](cairo_t*) {}, face, y, y + h);
    cairo_new_path(cr);
    RoundRectPath(cr, x + tail * 0.6 + 10, y + 6, w - tail * 1.2 - 20, h * 0.3, h * 0.15);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.2);
    cairo_fill(cr);
    cairo_destroy(cr);
    return p;
}

// Fills the image edge to edge, with no margin or border. Both gradient ends are forced opaque, so
// the alpha of top and bottom is ignored, while that of blob counts.
Painted Backdrop(int w, int h, Rgba top, Rgba bottom, Rgba blob) {
    Painted p{NewSurface(w, h), {}};
    cairo_t* cr = cairo_create(p.image.get());
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, 1);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    // soft confetti circles, placed by a fixed rule so every bake is the same
    for (int i = 0; i < 14; ++i) {
        // Taking the fractional part keeps positions within 0..1 and scatters them without a
        // random source. Circle 0 sits at (0.13, 0.07) and circle 1 near (0.75, 0.45).
        const double fx = std::fmod(i * 0.6180339887 + 0.13, 1.0), fy = std::fmod(i * 0.3819660113 + 0.07, 1.0);
        // Radii range from 3% to under 8% of the width. Circles near an edge are simply cut off
        // there.
        const double r = w * (0.03 + 0.05 * std::fmod(i * 0.7548776662, 1.0));
        cairo_arc(cr, fx * w, fy * h, r, 0, 2 * PI);
        SetColor(cr, blob.WithAlpha(blob.a * (0.5 + 0.5 * std::fmod(i * 0.41, 1.0))));
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    return p;
}

// There is no shadow, so the shape starts at (0, 0) and needs no margin. The border is the rounded
// corner plus 2 pixels: radius 16 gives 18 on each side.
Painted Shade(int w, int h, double radius, Rgba color) {
    Painted p{NewSurface(w, h), {}};
    cairo_t* cr = cairo_create(p.image.get());
    RoundRectPath(cr, 0, 0, w, h, radius);
    SetColor(cr, color);
    cairo_fill(cr);
    cairo_destroy(cr);
    const int side = static_cast<int>(std::ceil(radius)) + 2;
    p.border = {side, side, side, side};
    return p;
}

// One flat colour over the whole image, with an empty border.
Painted Square(int w, int h, Rgba color) {
    Painted p{NewSurface(w, h), {}};
    cairo_t* cr = cairo_create(p.image.get());
    SetColor(cr, color);
    cairo_paint(cr);
    cairo_destroy(cr);
    return p;
}

} // namespace UiPainter

} // namespace figura::bake
