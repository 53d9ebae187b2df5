#pragma once

// Drawing helpers shared by the backdrop and prop art. Coordinates are world units, y up.
#include "tools/bake/Paint.h"
#include "tools/bake/UiPainter.h"

#include <cairo.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>

namespace figura::bake::scenery {

Rgba Hex(const char* hex);
Rgba Mix(Rgba a, Rgba b, double t);
using bake::SetColor;
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
void Poly(cairo_t* cr, std::initializer_list<std::pair<double, double>> pts);

/// Small deterministic random numbers, so every bake draws the same picture.
class Dice {
public:
    explicit Dice(unsigned seed) : state(seed * 2654435761u + 12345u) {}
    double Next(); ///< 0..1
    double Range(double lo, double hi) { return lo + (hi - lo) * Next(); }

private:
    unsigned state;
};

/// The ink and colour slots one drawing uses.
struct Pen {
    cairo_t* cr = nullptr;
    Rgba ink;
    double line = 0.035;
    const std::map<std::string, Rgba, std::less<>>* slots = nullptr;

    /// The prop's colour for `slot`, or the drawing's own default.
    [[nodiscard]] Rgba C(const char* slot, const char* def) const;
    /// Filled, shaded (darker towards the lower right) and inked.
    void Body(const std::function<void()>& path, Rgba fill, double shade = 0.07) const;
    /// Filled and inked, no shading.
    void Flat(const std::function<void()>& path, Rgba fill) const;
    /// Filled only.
    void Fill(const std::function<void()>& path, Rgba fill) const;
    /// An ink line (`k` times the outline width).
    void Line(double x0, double y0, double x1, double y1, double k = 1.0) const;
    /// A line in a colour.
    void Stroke(double x0, double y0, double x1, double y1, Rgba c, double width) const;
};

/// Draws the prop art `art` in a `w` x `h` box with its bottom centre at the origin. False when unknown.
bool DrawPropArt(const Pen& pen, const std::string& art, double w, double h);
/// Whether `art` names a drawing.
bool HasPropArt(const std::string& art);

} // namespace figura::bake::scenery
