// Every part is built from a few polygons (pieces) sampled finely enough to look round at the atlas scale;
// the same polygons give the silhouette, so what is drawn and what the silhouette covers never drift apart.
// A piece is filled, shaded (the fill again, darker, outside a copy nudged up-left) and inked.
#include "tools/bake/PartArt.h"

#include "tools/bake/Paint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace figura::bake {

namespace {

// Turns rig parts into polygons and paints them with cairo. Pieces is the single source of shape:
// Outline returns its polygons, PictureSize measures them and Draw paints them, so a change there
// reaches all three. Geometry is in part units around the part's centre with y up, and Draw sets
// the matching transform before calling the painters. Draw's layers depend on order: body pieces,
// clothing marks, face, then the pieces flagged as front. DrawPose calls Draw for each part and
// places the picture by its bone's matrix.
constexpr int ROUND_STEPS = 56;

// One closed shape in part units, with its colour. Most are built from just poly and fill and so
// keep the defaults, inked and behind the face; the hats pass both flags explicitly.
struct Piece {
    Polygon poly;
    Rgba fill;
    bool ink = true;
    bool front = false; ///< drawn over the face (hats)
};

// Walks counter-clockwise from the rightmost point. The start point is not repeated at the end,
// because PathPoly closes the shape.
Polygon EllipsePoly(double cx, double cy, double rx, double ry, int steps = ROUND_STEPS) {
    Polygon p;
    for (int i = 0; i < steps; ++i) {
        const double t = 2 * PI * i / steps;
        p.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
    }
    return p;
}

// The rectangle is centred on (cx, cy). Only the corner arcs are sampled; the straight edges come
// from joining the end of one arc to the start of the next. The radius is capped at half the
// shorter side, which makes a capsule: w 1, h 2, r 0.5 gives hx 0 and hy 0.5, two half circles.
Polygon RoundRectPoly(double cx, double cy, double w, double h, double r) {
    r = std::min({r, w / 2, h / 2});
    Polygon p;
    const double hx = w / 2 - r, hy = h / 2 - r;
    // Arc centre and start angle per corner, counter-clockwise from the bottom right. The order
    // must match the angles, or the outline would cross itself.
    const std::array<std::array<double, 3>, 4> corners{{{hx, -hy, -90}, {hx, hy, 0}, {-hx, hy, 90}, {-hx, -hy, 180}}};
    for (const auto& c : corners)
        for (int i = 0; i <= ROUND_STEPS / 4; ++i) {
            // Each corner has 15 points over 90 degrees. The first one starts at -90, straight
            // below its centre, and reaches 0 at i = 14, straight to the right of it.
            const double t = (c[2] + 90.0 * i / (ROUND_STEPS / 4)) * PI / 180;
            p.push_back({cx + c[0] + r * std::cos(t), cy + c[1] + r * std::sin(t)});
        }
    return p;
}

// Turns the polygon about the origin, counter-clockwise for positive degrees, and then moves it to
// (cx, cy). Shapes must therefore be built around 0, 0 first, or they would swing around the
// part's centre.
Polygon Transform(Polygon p, double cx, double cy, double degrees) {
    const double r = degrees * PI / 180, cs = std::cos(r), sn = std::sin(r);
    // The braces compute both new coordinates from the old v before it is overwritten.
    for (auto& v : p) v = {cx + cs * v[0] - sn * v[1], cy + sn * v[0] + cs * v[1]};
    return p;
}

// The order of the result is the paint order, and Draw also picks the piece that carries the
// clothing marks by its position at the front or back of the list. Insert new pieces with both in
// mind.
std::vector<Piece> Pieces(const Rig& rig, const RigPart& part) {
    const double w = part.w, h = part.h;
    std::vector<Piece> out;
    switch (part.kind) {
    case RigPart::Kind::Capsule: out.push_back({RoundRectPoly(0, 0, w, h, std::min(w, h) / 2), part.fill}); break;
    case RigPart::Kind::RoundRect: out.push_back({RoundRectPoly(0, 0, w, h, std::min(w, h) * 0.3), part.fill}); break;
    case RigPart::Kind::Ellipse: out.push_back({EllipsePoly(0, 0, w / 2, h / 2), part.fill}); break;
    case RigPart::Kind::Trapezoid: {
        // a soft-cornered trapezoid: the straight edges joined by small arcs
        const double r = std::min(w, h) * 0.16, bw = w / 2 - r, tw = part.topW / 2 - r, hy = h / 2 - r;
        Polygon p;
        const std::array<std::array<double, 4>, 4> corners{
            {{bw, -hy, -90, 0}, {tw, hy, 0, 90}, {-tw, hy, 90, 180}, {-bw, -hy, 180, 270}}};
        for (const auto& c : corners)
            for (int i = 0; i <= 8; ++i) {
                const double t = (c[2] + (c[3] - c[2]) * i / 8) * PI / 180;
                p.push_back({c[0] + r * std::cos(t), c[1] + r * std::sin(t)});
            }
        out.push_back({std::move(p), part.fill});
        break;
    }
    case RigPart::Kind::Head: {
        // The head is a circle sized by the part's height alone; the width only matters for the
        // pigtails. DrawFace uses the same radius, and the two must stay equal for the face to fit
        // its disc.
        const double r = h / 2;
        const RigFace& f = rig.face;
        const Rgba hair = f.hairColor;
        // behind the face
        if (f.hair == "long") out.push_back({RoundRectPoly(0, -r * 0.3, r * 2.3, r * 2.2, r * 0.9), hair});
        // A tilted ellipse at the right edge of the head, with a small band in the hat colour over
        // its root. Both come before the face, which hides their inner parts.
        if (f.hair == "ponytail") {
            out.push_back({Transform(EllipsePoly(0, 0, r * 0.34, r * 0.66), r * 1.0, -r * 0.2, 28), hair});
            out.push_back({Transform(EllipsePoly(0, 0, r * 0.16, r * 0.12), r * 0.86, r * 0.3, 28), f.hatColor});
        }
        if (f.hair == "bun") out.push_back({EllipsePoly(0, r * 1.02, r * 0.4, r * 0.36), hair});
        if (f.hair == "bald")
            for (double sx : {-1.0, 1.0})
                out.push_back(
                    {Transform(EllipsePoly(0, 0, r * 0.2, r * 0.34, 28), sx * r * 0.86, r * 0.28, sx * 25), hair});
        if (f.hair == "pigtails") {
            // Places the pigtails so that their outer edges land on the part's width: with r 1 and
            // w 3, pr is 0.42, px 1.08, and the edge is at 1.5.
            const double pr = r * 0.42, px = w / 2 - pr;
            out.push_back({EllipsePoly(-px, -r * 0.1, pr, pr * 1.15), hair});
            out.push_back({EllipsePoly(px, -r * 0.1, pr, pr * 1.15), hair});
        }
        if (f.hair == "spiky") {
            Polygon spikes;
            const int n = 5;
            // Eleven points sweep over the head from left to right. Odd ones are the five tips at
            // 1.22 r, even ones the valleys at 0.9 r, which lie behind the face disc. The extra
            // point at the centre closes the fan where the face covers it.
            for (int i = 0; i <= 2 * n; ++i) {
                const double t = PI * (0.12 + 0.76 * i / (2 * n));
                const double rr = i % 2 == 1 ? r * 1.22 : r * 0.9;
                spikes.push_back({-std::cos(t) * rr, std::sin(t) * rr + r * 0.02});
            }
            spikes.push_back({0, 0});
            out.push_back({std::move(spikes), hair});
        }
        if (f.hair == "curly")
            for (int i = 0; i < 7; ++i) {
                const double t = PI * (0.05 + 0.9 * i / 6);
                out.push_back(
                    {EllipsePoly(std::cos(t) * r * 0.86, std::sin(t) * r * 0.8 + r * 0.08, r * 0.3, r * 0.3, 28),
                     hair});
            }
        // ears, then the face over them
        for (double sx : {-1.0, 1.0})
            out.push_back({EllipsePoly(sx * r * 0.97, -r * 0.08, r * 0.16, r * 0.22, 28), part.fill});
        out.push_back({EllipsePoly(0, 0, r, r), part.fill});
        // in front of the face
        if (f.hair == "cap")
            out.push_back({RoundRectPoly(r * 0.55, r * 0.42, r * 1.1, r * 0.22, r * 0.1), f.hatColor, true, true});
        if (f.hair == "police") {
            // The crown flares beyond the face circle, from 0.92 r at its base to 1.18 r, which is
            // why it is a piece: that way the silhouette and picture size include it. The band,
            // peak and badge follow, each over the one before.
            const Polygon crown{{-r * 0.92, r * 0.42}, {r * 0.92, r * 0.42},  {r * 1.18, r * 1.08},
                                {r * 1.05, r * 1.28},  {-r * 1.05, r * 1.28}, {-r * 1.18, r * 1.08}};
            out.push_back({crown, f.hatColor, true, true});
            out.push_back(
                {RoundRectPoly(0, r * 0.52, r * 1.86, r * 0.24, r * 0.08), f.hatColor.Darker(0.6), true, true});
            out.push_back({EllipsePoly(0, r * 0.36, r * 0.98, r * 0.15), Rgba{0.12, 0.12, 0.14, 1}, true, true});
            out.push_back({EllipsePoly(0, r * 0.88, r * 0.17, r * 0.2, 28), Rgba{0.98, 0.8, 0.25, 1}, true, true});
        }
        break;
    }
    case RigPart::Kind::Glove: {
        // The thumb and the pointing finger come first so that the palm covers their roots, then
        // the curled fingers go over the palm's upper edge and the cuff over its lower one. The
        // finger points towards +y and ends at 0.49 h, just inside the part.
        out.push_back({Transform(EllipsePoly(0, 0, w * 0.16, h * 0.12), w * 0.33, -h * 0.08, 30), part.fill});
        out.push_back({RoundRectPoly(-w * 0.14, h * 0.2, w * 0.24, h * 0.58, w * 0.12), part.fill});
        out.push_back({RoundRectPoly(0.02 * w, -h * 0.2, w * 0.62, h * 0.5, w * 0.2), part.fill});
        // the curled fingers beside the pointing one
        for (int i = 0; i < 3; ++i)
            out.push_back({RoundRectPoly(w * (0.03 + 0.12 * i), h * 0.0, w * 0.14, h * 0.2, w * 0.07), part.fill});
        out.push_back({RoundRectPoly(0.02 * w, -h * 0.43, w * 0.5, h * 0.12, w * 0.05), part.accent});
        break;
    }
    }
    return out;
}

// Appends to the current path without starting a new one, so the path must be empty on entry. The
// clip, fill or stroke that follows empties it again. The early return guards p[0] on a polygon
// with no points.
void PathPoly(cairo_t* cr, const Polygon& p) {
    if (p.empty()) return;
    cairo_move_to(cr, p[0][0], p[0][1]);
    for (size_t i = 1; i < p.size(); ++i) cairo_line_to(cr, p[i][0], p[i][1]);
    cairo_close_path(cr);
}

// Paints the whole shape in the darker tone, then the same shape again in the true colour, moved
// up and to the left. What stays dark is a crescent along the lower right edge.
void FillShaded(cairo_t* cr, const Rig& rig, const Piece& piece, double shadeShift) {
    cairo_save(cr);
    PathPoly(cr, piece.poly);
    cairo_clip(cr);
    SetColor(cr, piece.fill.Darker(0.82));
    cairo_paint(cr);
    // The clip was set before this move and stays in place, so the shifted copy cannot spill over
    // the upper left edge.
    cairo_translate(cr, -shadeShift, shadeShift);
    PathPoly(cr, piece.poly);
    SetColor(cr, piece.fill);
    cairo_fill(cr);
    // Drops the clip and the shift together. Stroking before this would offset the ink and cut off
    // its outer half.
    cairo_restore(cr);
    if (!piece.ink) return;
    PathPoly(cr, piece.poly);
    SetColor(cr, rig.outline);
    cairo_set_line_width(cr, rig.outlineWidth);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Paints from back to front: hair, outline, cheeks, eyes, glasses, nose, mouth, mustache. All
// measures are fractions of the head radius, with the origin at the head's centre and y up. Some
// steps rely on the colour left by the previous one, so check the source colour when moving a
// block.
void DrawFace(cairo_t* cr, const Rig& rig, const RigPart& part, PartArt::Face face) {
    const double r = part.h / 2;
    const RigFace& f = rig.face;
    // hair over the top of the face, kept inside the face circle
    cairo_save(cr);
    cairo_arc(cr, 0, 0, r, 0, 2 * PI);
    cairo_clip(cr);
    if (f.hair == "cap") {
        // The rectangle starts at 0.3 r and overshoots the top; the circular clip rounds it into a
        // dome. Its lower edge meets the brim piece, which spans 0.31 r to 0.53 r.
        cairo_rectangle(cr, -r, r * 0.3, 2 * r, r);
        SetColor(cr, f.hatColor);
        cairo_fill(cr);
    } else if (f.hair == "bald") {
        // a shine on the bare head
        cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
        cairo_save(cr);
        cairo_translate(cr, -r * 0.35, r * 0.6);
        cairo_rotate(cr, 0.5);
        cairo_scale(cr, r * 0.26, r * 0.13);
        cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
        // The ellipse is a unit circle under a temporary scale. The path keeps its shape once
        // built, so the transform can be undone before filling.
        cairo_restore(cr);
        cairo_fill(cr);
    } else {
        SetColor(cr, f.hairColor);
        const bool longFringe = f.hair == "long" || f.hair == "ponytail" || f.hair == "bun";
        const bool hat = f.hair == "police";
        cairo_save(cr);
        // The ellipse is 0.62 r high on each side of its centre, so the hairline sits at 0.78 -
        // 0.62 = 0.16 r in the middle of the face, or at 0.28 r under the police hat.
        cairo_translate(cr, 0, r * (hat ? 0.9 : 0.78));
        cairo_scale(cr, r * 1.15, r * 0.62);
        cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
        cairo_restore(cr);
        cairo_fill(cr);
        if (longFringe) {
            // side locks framing the face
            for (double sx : {-1.0, 1.0}) {
                cairo_save(cr);
                cairo_translate(cr, sx * r * 0.88, -r * 0.05);
                cairo_scale(cr, r * 0.26, r * 0.7);
                cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
                cairo_restore(cr);
                cairo_fill(cr);
            }
        }
        // fringe scallops (under a hat only the sideburns show)
        if (hat)
            for (double sx : {-1.0, 1.0}) {
                // The rectangles span 0.72 r to r on the right and -r to -0.72 r on the left, so
                // the pair is mirrored although only the start differs.
                cairo_rectangle(cr, sx > 0 ? r * 0.72 : -r, -r * 0.1, r * 0.28, r * 0.6);
                cairo_fill(cr);
            }
        else
            for (int i = 0; i < 4; ++i) {
                // Centres at -0.6, -0.2, 0.2 and 0.6 r with a radius of 0.2 r, so neighbours just
                // touch. Each is filled on its own; a shared path would link the circles with
                // straight lines.
                cairo_arc(cr, -r * 0.6 + i * r * 0.4, r * 0.3, r * 0.2, 0, 2 * PI);
                cairo_fill(cr);
            }
    }
    cairo_restore(cr);
    // The hair has covered the inner half of the face's ink, so the circle is stroked again, now
    // without the clip.
    cairo_arc(cr, 0, 0, r, 0, 2 * PI);
    SetColor(cr, rig.outline);
    cairo_set_line_width(cr, rig.outlineWidth);
    cairo_stroke(cr);
    // Eye centre, mirrored by s. The brows, glasses and lashes are placed from it too, so moving
    // the eyes moves them all.
    const double ex = r * 0.34, ey = -r * 0.14;
    // cheeks
    SetColor(cr, f.cheekColor.WithAlpha(0.55));
    for (double s : {-1.0, 1.0}) {
        cairo_arc(cr, s * r * 0.56, -r * 0.4, r * 0.14, 0, 2 * PI);
        cairo_fill(cr);
    }
    SetColor(cr, f.eyeColor);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (face == PartArt::Face::Joy) {
        // happy closed eyes
        cairo_set_line_width(cr, rig.outlineWidth * 1.2);
        for (double s : {-1.0, 1.0}) {
            // With y up, angles from 0.15 to 0.85 pi pass over the top, which gives an arch rather
            // than a cup.
            cairo_arc(cr, s * ex, ey - r * 0.05, r * 0.13, PI * 0.15, PI * 0.85);
            cairo_stroke(cr);
        }
    } else {
        for (double s : {-1.0, 1.0}) {
            cairo_save(cr);
            cairo_translate(cr, s * ex, ey);
            cairo_scale(cr, r * 0.11, r * 0.15);
            cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
            cairo_restore(cr);
            cairo_fill(cr);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
            // The x offset is not multiplied by s, so both highlights sit to the right of their
            // eye's centre.
            cairo_arc(cr, s * ex + r * 0.035, ey + r * 0.06, r * 0.04, 0, 2 * PI);
            cairo_fill(cr);
            // The highlight left white as the source; without this the second eye and the brows
            // would be drawn in white.
            SetColor(cr, f.eyeColor);
        }
        // brows: gently arched, raised in the middle when sad
        cairo_set_line_width(cr, rig.outlineWidth * 0.9);
        for (double s : {-1.0, 1.0}) {
            const double inner = face == PartArt::Face::Sad ? 0.1 : 0.0;
            // bx0 is the end near the nose and bx1 the outer one, on both sides. With r 1, by is
            // 0.13: a sad brow starts at 0.23 and falls to 0.11 at the outer end, while the others
            // start at 0.13.
            const double bx0 = s * (ex - r * 0.13), bx1 = s * (ex + r * 0.13), by = ey + r * 0.27;
            cairo_move_to(cr, bx0, by + inner * r);
            cairo_curve_to(cr, bx0 + (bx1 - bx0) * 0.35, by + r * 0.06 + inner * r * 0.6, bx0 + (bx1 - bx0) * 0.7,
                           by + r * 0.06, bx1, by - r * 0.02);
            cairo_stroke(cr);
        }
    }
    if (f.glasses) {
        cairo_set_line_width(cr, rig.outlineWidth * 0.8);
        for (double s : {-1.0, 1.0}) {
            cairo_arc(cr, s * ex, ey, r * 0.22, 0, 2 * PI);
            cairo_stroke(cr);
        }
        // The bridge joins the inner rims: 0.34 - 0.22 leaves it running from -0.12 r to 0.12 r.
        cairo_move_to(cr, -ex + r * 0.22, ey);
        cairo_line_to(cr, ex - r * 0.22, ey);
        cairo_stroke(cr);
    }
    // Joy has closed arcs instead of open eyes, so there is no upper lid for the lashes to start
    // from.
    if (f.lashes && face != PartArt::Face::Joy) {
        SetColor(cr, f.eyeColor);
        cairo_set_line_width(cr, rig.outlineWidth * 0.7);
        for (double s : {-1.0, 1.0})
            for (int k = 0; k < 2; ++k) {
                cairo_move_to(cr, s * (ex + r * (0.06 + 0.04 * k)), ey + r * (0.12 - 0.04 * k));
                cairo_line_to(cr, s * (ex + r * (0.13 + 0.07 * k)), ey + r * (0.19 - 0.03 * k));
                cairo_stroke(cr);
            }
    }
    // nose
    SetColor(cr, part.fill.Darker(0.72));
    cairo_set_line_width(cr, rig.outlineWidth * 0.8);
    cairo_arc(cr, 0, -r * 0.26, r * 0.08, PI * 1.1, PI * 1.9);
    cairo_stroke(cr);
    SetColor(cr, f.eyeColor);
    // mouth
    cairo_set_line_width(cr, rig.outlineWidth);
    const double my = -r * 0.52;
    if (face == PartArt::Face::Smile) {
        // Drawn in the negative direction from -0.2 to -0.8 pi, the arc passes through the bottom
        // and curves upwards at the ends. The sad mouth below passes over the top instead.
        cairo_arc_negative(cr, 0, my + r * 0.18, r * 0.25, -PI * 0.2, -PI * 0.8);
        cairo_stroke(cr);
    } else if (face == PartArt::Face::Sad) {
        cairo_arc(cr, 0, my - r * 0.12, r * 0.18, PI * 0.22, PI * 0.78);
        cairo_stroke(cr);
    } else {
        // open laugh with a tongue
        cairo_move_to(cr, -r * 0.26, my + r * 0.1);
        cairo_arc(cr, 0, my + r * 0.1, r * 0.26, PI, 2 * PI);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 0.45, 0.1, 0.12, 1);
        cairo_fill_preserve(cr);
        SetColor(cr, f.eyeColor);
        cairo_stroke(cr);
        cairo_arc(cr, 0, my - r * 0.05, r * 0.09, 0, 2 * PI);
        cairo_set_source_rgba(cr, 0.95, 0.45, 0.45, 1);
        cairo_fill(cr);
    }
    if (f.mustache) {
        for (double s : {-1.0, 1.0}) {
            cairo_save(cr);
            cairo_translate(cr, s * r * 0.17, -r * 0.4);
            // The sign of s mirrors the tilt, so both outer ends lift.
            cairo_rotate(cr, s * 0.25);
            cairo_scale(cr, r * 0.21, r * 0.1);
            cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
            // Restoring before the stroke matters here: under the uneven scale the pen would be
            // squashed and the ink thicker on some sides.
            cairo_restore(cr);
            SetColor(cr, f.hairColor);
            cairo_fill_preserve(cr);
            SetColor(cr, rig.outline);
            cairo_set_line_width(cr, rig.outlineWidth * 0.6);
            cairo_stroke(cr);
        }
    }
}

/// Clothing marks inside a part, clipped to its first piece so the outline never changes.
void DrawDetails(cairo_t* cr, const Rig& rig, const RigPart& part, const Piece& body) {
    // Without marks the body's ink is still intact, so the second stroke at the end is skipped as
    // well.
    if (part.details.empty()) return;
    const double w = part.w, h = part.h;
    cairo_save(cr);
    PathPoly(cr, body.poly);
    // The clip lets the marks overshoot the body: bands are drawn from -w to w, and their side
    // edges fall outside and stay invisible.
    cairo_clip(cr);
    const Rgba ink = rig.outline;
    const double lw = rig.outlineWidth * 0.75;
    // Fills and inks the current path and leaves it empty for the next mark. Branches that skip
    // the ink must consume their path themselves with a fill or stroke.
    auto fillInk = [&](Rgba c) {
        SetColor(cr, c);
        cairo_fill_preserve(cr);
        SetColor(cr, ink);
        cairo_set_line_width(cr, lw);
        cairo_stroke(cr);
    };
    // Marks are painted in list order, later ones on top. A name that matches no branch draws
    // nothing.
    for (const std::string& d : part.details) {
        if (d == "collar") {
            cairo_save(cr);
            cairo_translate(cr, 0, h / 2);
            cairo_scale(cr, w * 0.24, h * 0.13);
            cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
            cairo_restore(cr);
            fillInk(part.accent);
        } else if (d == "vneck") {
            cairo_move_to(cr, -w * 0.2, h / 2 + 0.01);
            cairo_line_to(cr, 0, h * 0.22);
            cairo_line_to(cr, w * 0.2, h / 2 + 0.01);
            cairo_close_path(cr);
            fillInk(part.accent);
        } else if (d == "sole") {
            // The rectangle's top is at -h + 0.72 h = -0.28 h and the part ends at -0.5 h, so the
            // visible sole is 0.22 h high.
            cairo_rectangle(cr, -w, -h, 2 * w, h * 0.72);
            fillInk(part.accent);
        } else if (d == "laces") {
            SetColor(cr, part.accent);
            cairo_set_line_width(cr, lw);
            for (int i = 0; i < 2; ++i) {
                cairo_move_to(cr, -w * (0.05 + 0.1 * i), h * 0.28);
                cairo_line_to(cr, -w * (0.0 + 0.1 * i), h * 0.05);
                cairo_stroke(cr);
            }
        } else if (d == "belt") {
            cairo_rectangle(cr, -w, -h / 2 - 0.01, 2 * w, h * 0.16);
            fillInk(part.accent);
            cairo_rectangle(cr, -w * 0.08, -h / 2 + h * 0.01, w * 0.16, h * 0.12);
            fillInk(Rgba{0.98, 0.8, 0.25, 1});
        } else if (d == "buttons") {
            for (int i = 0; i < 3; ++i) {
                cairo_arc(cr, 0, h * (0.22 - 0.2 * i), std::min(w, h) * 0.045, 0, 2 * PI);
                fillInk(part.accent);
            }
        } else if (d == "stripe") {
            cairo_rectangle(cr, -w, -h * 0.02, 2 * w, h * 0.16);
            SetColor(cr, part.accent);
            cairo_fill(cr);
        } else if (d == "cuff") {
            cairo_rectangle(cr, -w, -h / 2 - 0.01, 2 * w, h * 0.16);
            fillInk(part.accent);
        } else if (d == "hem") {
            cairo_rectangle(cr, -w, -h / 2 - 0.01, 2 * w, h * 0.12);
            SetColor(cr, part.accent);
            cairo_fill(cr);
        } else if (d == "tie") {
            cairo_move_to(cr, -w * 0.05, h / 2);
            cairo_line_to(cr, w * 0.05, h / 2);
            cairo_line_to(cr, w * 0.08, h * 0.38);
            cairo_line_to(cr, w * 0.1, -h * 0.05);
            cairo_line_to(cr, 0, -h * 0.17);
            cairo_line_to(cr, -w * 0.1, -h * 0.05);
            cairo_line_to(cr, -w * 0.08, h * 0.38);
            cairo_close_path(cr);
            fillInk(part.accent);
        } else if (d == "badge") {
            const double cx = -w * 0.22, cy = h * 0.2, rr = std::min(w, h) * 0.09;
            for (int i = 0; i < 10; ++i) {
                // A five-pointed star: ten points 36 degrees apart, starting straight up, with
                // even ones at the full radius and odd ones at 0.45 of it.
                const double t = PI / 2 + i * PI / 5, q = i % 2 ? rr * 0.45 : rr;
                i == 0 ? cairo_move_to(cr, cx + q * std::cos(t), cy + q * std::sin(t))
                       : cairo_line_to(cr, cx + q * std::cos(t), cy + q * std::sin(t));
            }
            cairo_close_path(cr);
            fillInk(Rgba{0.98, 0.8, 0.25, 1});
        } else if (d == "pocket") {
            cairo_rectangle(cr, w * 0.08, h * 0.02, w * 0.2, h * 0.16);
            fillInk(part.accent);
        }
    }
    // Lifts the clip, which would otherwise cut off the outer half of the final stroke.
    cairo_restore(cr);
    // the marks covered the inner half of the ink: stroke it again
    PathPoly(cr, body.poly);
    SetColor(cr, ink);
    cairo_set_line_width(cr, rig.outlineWidth);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

double Pad(const Rig& rig) { return rig.outlineWidth + 0.02; }

// Returns min x, min y, max x, max y. The start values are inverted so that the first point
// replaces them; every case in Pieces pushes at least one shape, so they do not survive.
std::array<double, 4> PieceBounds(const std::vector<Piece>& pieces) {
    std::array<double, 4> b{1e9, 1e9, -1e9, -1e9};
    for (const Piece& p : pieces)
        for (const auto& v : p.poly) {
            b[0] = std::min(b[0], v[0]);
            b[1] = std::min(b[1], v[1]);
            b[2] = std::max(b[2], v[0]);
            b[3] = std::max(b[3], v[1]);
        }
    return b;
}

} // namespace

// Gives one polygon per piece, hair and hats included, without the ink's width. The pieces are a
// fresh list, so their points can be moved out.
std::vector<Polygon> PartArt::Outline(const Rig& rig, const RigPart& part) {
    std::vector<Polygon> out;
    for (Piece& p : Pieces(rig, part)) out.push_back(std::move(p.poly));
    return out;
}

std::array<double, 2> PartArt::PictureSize(const Rig& rig, const RigPart& part) {
    // symmetric about the centre so the region's centre is the part's centre
    const auto b = PieceBounds(Pieces(rig, part));
    // Takes the larger reach on each axis for both sides. With x from -0.5 to 0.7 and a pad of
    // 0.06, hw is 0.76; at 64 pixels per unit 97.28 rounds up to 98 pixels, and 98 / 64 = 1.53125
    // units is returned.
    const double hw = std::max(-b[0], b[2]) + Pad(rig), hh = std::max(-b[1], b[3]) + Pad(rig);
    const double ppu = rig.pixelsPerUnit;
    return {std::ceil(2 * hw * ppu) / ppu, std::ceil(2 * hh * ppu) / ppu};
}

Surface PartArt::Draw(const Rig& rig, const RigPart& part, Face face) {
    const auto size = PictureSize(rig, part);
    // The size is already a whole number of pixels divided by the scale. Rounding absorbs the
    // floating point error, where a plain cast could lose a pixel.
    const int pw = static_cast<int>(std::lround(size[0] * rig.pixelsPerUnit));
    const int ph = static_cast<int>(std::lround(size[1] * rig.pixelsPerUnit));
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph));
    cairo_t* cr = cairo_create(s.get());
    cairo_translate(cr, pw / 2.0, ph / 2.0);
    // The negative y scale makes y point up, as the polygons and all face angles expect.
    cairo_scale(cr, rig.pixelsPerUnit, -rig.pixelsPerUnit);
    const double shift = std::min(part.w, part.h) * (part.kind == RigPart::Kind::Head ? 0.06 : 0.12);
    const std::vector<Piece> pieces = Pieces(rig, part);
    for (const Piece& p : pieces)
        if (!p.front) FillShaded(cr, rig, p, shift);
    // Capsules, rounded rectangles, ellipses and trapezoids have a single piece, so front and back
    // are the same shape for them.
    if (!pieces.empty()) DrawDetails(cr, rig, part, pieces.back().front ? pieces.front() : pieces.back());
    if (part.kind == RigPart::Kind::Head) DrawFace(cr, rig, part, face);
    // Hats come last so that they cover the hair and face just painted; they get half the shade
    // offset.
    for (const Piece& p : pieces)
        if (p.front) FillShaded(cr, rig, p, shift * 0.5);
    cairo_destroy(cr);
    return s;
}

void PartArt::DrawPose(cairo_t* cr, const Rig& rig, const RigPose& pose, double ppu, double rootX, double rootY,
                       double alpha, Face face) {
    // World matrices for all bones are computed once. The parts are then painted in rig order, so
    // later parts overlap earlier ones.
    const std::vector<Affine> world = rig.Pose(pose);
    for (const RigPart& part : rig.parts) {
        Surface pic = Draw(rig, part, face);
        // The right-hand matrix applies first: it places the part within its bone, then the bone's
        // matrix carries it into the rig. part.bone has to name a bone of this rig, because its
        // index is used directly.
        const Affine m = world[static_cast<size_t>(rig.BoneIndex(part.bone))] *
                         Affine::FromTRS(part.cx, part.cy, part.rotation, 1, 1);
        const int pw = cairo_image_surface_get_width(pic.get()), ph = cairo_image_surface_get_height(pic.get());
        cairo_save(cr);
        cairo_translate(cr, rootX, rootY);
        cairo_scale(cr, ppu, -ppu);
        cairo_matrix_t mat{m.a, m.b, m.c, m.d, m.tx, m.ty};
        cairo_transform(cr, &mat);
        // picture pixels to part units, y flipped back to the picture's own down
        cairo_scale(cr, 1.0 / rig.pixelsPerUnit, -1.0 / rig.pixelsPerUnit);
        // Cairo applies the latest transform first, so read these calls upwards: the picture's
        // centre moves to the origin, pixels become part units, the bone matrix applies, and ppu
        // and the root place it on the canvas. Centring works because PictureSize keeps the
        // picture symmetric about the part.
        cairo_translate(cr, -pw / 2.0, -ph / 2.0);
        cairo_set_source_surface(cr, pic.get(), 0, 0);
        // Alpha applies to each part separately, so with a value below 1 overlapping parts show
        // through one another.
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
    }
}

} // namespace figura::bake
