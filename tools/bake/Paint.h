#pragma once

// Cairo helpers every picture of the baker uses.
#include "tools/bake/AtlasPacker.h"
#include "tools/bake/UiPainter.h"

#include <cairo.h>

#include <algorithm>
#include <numbers>

namespace figura::bake {

inline constexpr double PI = std::numbers::pi;

/// A cleared ARGB picture; at least one pixel each way.
inline Surface NewSurface(int w, int h) {
    return Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, w), std::max(1, h)));
}

inline void SetColor(cairo_t* cr, Rgba c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

/// A rounded rectangle as a new sub-path; the radius shrinks to fit.
inline void RoundRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, PI / 2, PI);
    cairo_arc(cr, x + r, y + r, r, PI, 3 * PI / 2);
    cairo_close_path(cr);
}

} // namespace figura::bake
