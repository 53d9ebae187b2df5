// The props levels place in front of a backdrop: trees, furniture, street things, beach and party things,
// space things. Each is a few filled, shaded and inked shapes in a w x h box, bottom centre at the origin.
#include "tools/bake/Paint.h"
#include "tools/bake/SceneryPaint.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace figura::bake::scenery {

namespace {

// Starts a sub-path of its own, because cairo_arc would otherwise draw a straight line from the
// current point to the start of the circle. That lets Tree, Bush and Flowers put several circles
// in one path.
void Circle(cairo_t* cr, double x, double y, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * PI);
}

/// An ellipse of length `len` and width `wid` starting at (x, y) along `angle`.
void Leaf(cairo_t* cr, double x, double y, double len, double wid, double angle) {
    // The transform is undone before the caller paints. The points are fixed as they are added, so
    // the leaf keeps its stretched, turned shape, while an outline stroked later keeps an even
    // width.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    // Moving half a length along the turned axis puts the near tip, not the middle, at (x, y).
    // With len 0.6 and wid 0.2 the leaf runs from 0 to 0.6 along the angle and 0.1 to either side.
    cairo_translate(cr, len / 2, 0);
    cairo_scale(cr, len / 2, wid / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
    cairo_restore(cr);
}

// A translucent white ellipse without ink. It has to be drawn after the shape it lies on, or that
// shape covers it.
void Shine(const Pen& p, double x, double y, double rx, double ry, double alpha = 0.45) {
    p.Fill([&] { Ellipse(p.cr, x, y, rx, ry); }, Rgba{1, 1, 1, alpha});
}

// Draws the trunk first, up to half the height, so the crown circles cover its upper end.
void Tree(const Pen& p, double w, double h) {
    const Rgba wood = p.C("trunk", "#A86B45"), leaf = p.C("main", "#6CC16A");
    p.Body([&] { Poly(p.cr, {{-0.08 * w, 0}, {0.08 * w, 0}, {0.06 * w, 0.5 * h}, {-0.06 * w, 0.5 * h}}); }, wood);
    // Taking the smaller of the two limits keeps the crown in the box whatever its proportions.
    // The widest circle reaches 0.27w + 0.25w * 0.88 = 0.49w and the highest 0.8h + 0.2h * 0.95 =
    // 0.99h, before the outline.
    const double r = std::min(w * 0.25, h * 0.2);
    // Each row holds x as a fraction of w, y as a fraction of h, and the radius as a multiple of
    // r.
    const double pts[][3] = {
        {0, 0.62, 1.1}, {-0.26, 0.52, 0.85}, {0.27, 0.54, 0.88}, {-0.12, 0.8, 0.95}, {0.15, 0.79, 0.92}};
    p.Body(
        [&] {
            for (const auto& c : pts) Circle(p.cr, c[0] * w, c[1] * h, r * c[2]);
        },
        leaf, 0.12);
    // Only the last two rows, the upper circles, get a highlight, so the order of the rows matters
    // here.
    for (int i = 3; i < 5; ++i) Shine(p, pts[i][0] * w - r * 0.3, pts[i][1] * h + r * 0.4, r * 0.3, r * 0.15, 0.2);
}

// The trunk ends at 0.25h, above the foot of the lowest tier at 0.16h, so the foliage hides the
// join.
void Pine(const Pen& p, double w, double h) {
    const Rgba wood = p.C("trunk", "#A86B45"), leaf = p.C("main", "#3FA56B");
    p.Body([&] { cairo_rectangle(p.cr, -0.07 * w, 0, 0.14 * w, 0.25 * h); }, wood);
    // Tiers go from bottom to top. Each is 0.42h tall but starts only 0.24h above the last, so it
    // covers the upper 0.18h of the one below. The half widths shrink from 0.5w to 0.4w to 0.3w.
    for (int i = 0; i < 3; ++i) {
        const double base = 0.16 * h + i * 0.24 * h, half = w * (0.5 - i * 0.1), top = base + 0.42 * h;
        p.Body([&] { Poly(p.cr, {{-half, base}, {half, base}, {0.04 * w, top}, {-0.04 * w, top}}); }, leaf, 0.08);
    }
}

// The radii follow the height alone, which keeps the circles round. The side circles therefore
// stay inside the box only while h is at most about 0.6 of w. The rounded bar fills the gaps
// between them along the ground.
void Bush(const Pen& p, double w, double h) {
    const Rgba leaf = p.C("main", "#63B862");
    p.Body(
        [&] {
            Circle(p.cr, -0.26 * w, 0.38 * h, 0.38 * h);
            Circle(p.cr, 0.0, 0.58 * h, 0.42 * h);
            Circle(p.cr, 0.27 * w, 0.4 * h, 0.38 * h);
            RoundRect(p.cr, -0.45 * w, 0, 0.9 * w, 0.4 * h, 0.1 * h);
        },
        leaf, 0.08);
    const Rgba berry = p.C("accent", "#F0568A");
    // The first entry names its type so that the element type of the list can be deduced; the
    // plain braces after it are then converted to that type.
    for (const auto& d : {std::pair{-0.25, 0.5}, {0.05, 0.75}, {0.28, 0.45}, {-0.05, 0.35}})
        p.Flat([&] { Circle(p.cr, d.first * w, d.second * h, 0.06 * h); }, berry);
}

// Stems and blossoms come first and the leaves last, so the foliage hides where the stems begin.
void Flowers(const Pen& p, double w, double h) {
    const Rgba leaf = p.C("main", "#63B862");
    const Rgba petals[] = {p.C("accent", "#F0568A"), p.C("second", "#FFC145"), p.C("third", "#9B6BE8")};
    const double xs[] = {-0.34, -0.12, 0.1, 0.32};
    for (int i = 0; i < 4; ++i) {
        // Even flowers stop at 0.62h and odd ones at 0.74h, which staggers the row.
        const double x = xs[i] * w, top = (0.62 + 0.12 * (i % 2)) * h;
        p.Stroke(x, 0.2 * h, x, top, leaf.Darker(0.7), p.line * 1.2);
        p.Flat(
            [&] {
                // Five petals sit 72 degrees apart. Both offsets use w, even the vertical one, so
                // a blossom stays round when the box is not square. Neighbouring centres are about
                // 0.106w apart and the petals 0.14w across, so they overlap.
                for (int k = 0; k < 5; ++k)
                    Circle(p.cr, x + std::cos(k * 2 * PI / 5) * 0.09 * w, top + std::sin(k * 2 * PI / 5) * 0.09 * w,
                           0.07 * w);
            },
            petals[i % 3]);
        p.Flat([&] { Circle(p.cr, x, top, 0.05 * w); }, Hex("#FFF3DC"));
    }
    // The leaves reach up to 0.38h, well above the stem feet at 0.2h.
    p.Body(
        [&] {
            Ellipse(p.cr, -0.22 * w, 0.18 * h, 0.28 * w, 0.2 * h);
            Ellipse(p.cr, 0.22 * w, 0.18 * h, 0.28 * w, 0.2 * h);
            RoundRect(p.cr, -0.48 * w, 0, 0.96 * w, 0.18 * h, 0.05 * h);
        },
        leaf, 0.05);
}

// Legs and back posts meet at 0.45h. The seat, spanning 0.36h to 0.49h, is drawn last to cover
// that joint, and the two back boards lie over the posts.
void Bench(const Pen& p, double w, double h) {
    const Rgba wood = p.C("main", "#D9895B"), iron = p.C("frame", "#4C5A6B");
    for (double x : {-0.38, 0.38}) {
        p.Body([&] { cairo_rectangle(p.cr, x * w - 0.04 * w, 0, 0.08 * w, 0.45 * h); }, iron);
        p.Body([&] { cairo_rectangle(p.cr, x * w - 0.035 * w, 0.45 * h, 0.07 * w, 0.5 * h); }, iron);
    }
    for (double y : {0.6, 0.8}) p.Body([&] { RoundRect(p.cr, -0.5 * w, y * h, w, 0.13 * h, 0.03 * h); }, wood, 0.03);
    p.Body([&] { RoundRect(p.cr, -0.5 * w, 0.36 * h, w, 0.13 * h, 0.03 * h); }, wood.Darker(0.92), 0.03);
}

// Built from the ground up with small overlaps: the pole starts at 0.05h inside the 0.06h foot,
// and the roof at 0.93h just below the lantern's top at 0.94h. Moving one part means moving its
// neighbours too, or a gap shows.
void LampPost(const Pen& p, double w, double h) {
    const Rgba iron = p.C("main", "#3F5E6B"), glow = p.C("light", "#FFE08A");
    p.Body([&] { RoundRect(p.cr, -0.35 * w, 0, 0.7 * w, 0.06 * h, 0.02 * h); }, iron);
    p.Body(
        [&] {
            Poly(p.cr, {{-0.1 * w, 0.05 * h}, {0.1 * w, 0.05 * h}, {0.07 * w, 0.8 * h}, {-0.07 * w, 0.8 * h}});
        },
        iron);
    p.Body(
        [&] {
            Poly(p.cr, {{-0.22 * w, 0.8 * h}, {0.22 * w, 0.8 * h}, {0.3 * w, 0.94 * h}, {-0.3 * w, 0.94 * h}});
        },
        glow, 0.03);
    p.Body(
        [&] {
            Poly(p.cr, {{-0.42 * w, 0.93 * h}, {0.42 * w, 0.93 * h}, {0.05 * w, h}, {-0.05 * w, h}});
        },
        iron, 0.02);
}

// The legs run up to 0.86h and the desktop, drawn later, starts at 0.82h, so it hides their ends.
// The accent block rests on the desktop at 0.95h and fills the box up to h.
void SchoolDesk(const Pen& p, double w, double h) {
    const Rgba wood = p.C("main", "#E3A66B"), metal = p.C("frame", "#5E8FB8");
    for (double x : {-0.4, 0.4}) p.Body([&] { cairo_rectangle(p.cr, x * w - 0.03 * w, 0, 0.06 * w, 0.86 * h); }, metal);
    p.Body([&] { cairo_rectangle(p.cr, -0.4 * w, 0.08 * h, 0.8 * w, 0.05 * h); }, metal);
    p.Body([&] { RoundRect(p.cr, -0.44 * w, 0.5 * h, 0.88 * w, 0.3 * h, 0.03 * h); }, metal.Lighter(0.25));
    p.Body([&] { RoundRect(p.cr, -0.5 * w, 0.82 * h, w, 0.13 * h, 0.04 * h); }, wood, 0.03);
    p.Body([&] { cairo_rectangle(p.cr, -0.3 * w, 0.95 * h, 0.26 * w, 0.05 * h); }, p.C("accent", "#FF6F59"), 0.01);
}

void Blackboard(const Pen& p, double w, double h) {
    const Rgba frame = p.C("frame", "#C98A55"), board = p.C("main", "#4E7D66"), chalk = p.C("chalk", "#F4F1E4");
    p.Body([&] { RoundRect(p.cr, -0.5 * w, 0.05 * h, w, 0.95 * h, 0.05 * h); }, frame, 0.04);
    p.Flat([&] { RoundRect(p.cr, -0.45 * w, 0.13 * h, 0.9 * w, 0.8 * h, 0.02 * h); }, board);
    p.Fill(
        [&] {
            Poly(p.cr, {{-0.4 * w, 0.86 * h}, {-0.25 * w, 0.86 * h}, {-0.36 * w, 0.2 * h}, {-0.44 * w, 0.2 * h}});
        },
        Rgba{1, 1, 1, 0.07});
    // chalk sums and a little drawing
    const double lw = p.line * 0.9;
    // The chalk marks are laid out from the left end a, the middle height b and the unit s. With h
    // = 1, s is 0.07: a plus spans a to a + 0.07, a dash a + 0.112 to a + 0.182, and a pair of
    // parallel lines a + 0.231 to a + 0.301.
    const double a = -0.32 * w, b = 0.68 * h, s = 0.07 * h;
    p.Stroke(a, b, a + s, b, chalk, lw);
    p.Stroke(a + s / 2, b - s / 2, a + s / 2, b + s / 2, chalk, lw);
    p.Stroke(a + 1.6 * s, b, a + 2.6 * s, b, chalk, lw);
    p.Stroke(a + 3.3 * s, b + 0.25 * s, a + 4.3 * s, b + 0.25 * s, chalk, lw);
    p.Stroke(a + 3.3 * s, b - 0.25 * s, a + 4.3 * s, b - 0.25 * s, chalk, lw);
    p.Stroke(-0.32 * w, 0.42 * h, 0.05 * w, 0.42 * h, chalk.WithAlpha(0.8), lw);
    p.Stroke(-0.32 * w, 0.3 * h, -0.05 * w, 0.3 * h, chalk.WithAlpha(0.8), lw);
    // Clears any path left over, so the arc is not joined to an old point and the stroke draws the
    // circle alone. The radius uses h only, to keep it round.
    cairo_new_path(p.cr);
    cairo_arc(p.cr, 0.25 * w, 0.55 * h, 0.12 * h, 0, 2 * PI);
    SetColor(p.cr, chalk);
    cairo_set_line_width(p.cr, lw);
    cairo_stroke(p.cr);
    // The ledge goes on last, over the lower frame. It ends at 0.11h, just under the board's lower
    // edge at 0.13h.
    p.Body([&] { RoundRect(p.cr, -0.3 * w, 0.05 * h, 0.6 * w, 0.06 * h, 0.02 * h); }, frame.Darker(0.9), 0.02);
}

void Bookshelf(const Pen& p, double w, double h) {
    const Rgba wood = p.C("main", "#B9774A");
    p.Body([&] { RoundRect(p.cr, -0.5 * w, 0, w, h, 0.03 * w); }, wood, 0.04);
    const Rgba books[] = {Hex("#FF6F59"), Hex("#4DA8F0"), Hex("#FFC145"),
                          Hex("#5CC46A"), Hex("#9B6BE8"), Hex("#F0568A")};
    // The fixed seed gives the same books in every bake. A book takes three numbers, for width,
    // height and the row-end test, so adding, removing or reordering a draw changes all the books
    // after it.
    Dice dice(7);
    // The three compartments share the height left after a margin of 0.04w at the bottom and at
    // the top.
    const double inner = 0.86 * w, shelfH = (h - 0.08 * w) / 3;
    for (int s = 0; s < 3; ++s) {
        const double y0 = 0.04 * w + s * shelfH;
        p.Flat([&] { cairo_rectangle(p.cr, -inner / 2, y0 + 0.05 * h, inner, shelfH - 0.05 * h); }, wood.Darker(0.62));
        double x = -inner / 2 + 0.02 * w;
        // Starting two colours further on each shelf keeps the rows from all beginning with the
        // same book: they start with colours 0, 2 and 4.
        int k = s * 2;
        // The 0.14w reserve lets the widest book, 0.11w, fit. With w = 1 the inner edge is at
        // 0.43, the last book starts before 0.29 and ends before 0.40.
        while (x < inner / 2 - 0.14 * w) {
            const double bw = dice.Range(0.07, 0.11) * w, bh = dice.Range(0.65, 0.88) * (shelfH - 0.05 * h);
            // Right of the middle, each step has a 15 percent chance to end the row and leave a
            // gap; no tilted book is drawn. Next() stands before the && so that the dice advance
            // on the left half too. Swapping the operands would change the picture.
            const bool lean = dice.Next() < 0.15 && x > 0;
            if (lean) break;
            p.Flat([&] { cairo_rectangle(p.cr, x, y0 + 0.05 * h, bw, bh); }, books[k++ % 6]);
            x += bw + 0.01 * w;
        }
        // The board comes after the books so that it covers the lower half of their bottom
        // outline, making them stand on it.
        p.Body([&] { cairo_rectangle(p.cr, -0.5 * w, y0, w, 0.05 * h); }, wood.Lighter(0.1), 0.01);
    }
}

// The stand is drawn before the ball, which hides the top of the post.
void Globe(const Pen& p, double w, double h) {
    const Rgba stand = p.C("frame", "#C98A55"), sea = p.C("main", "#4DA8F0"), land = p.C("land", "#5CC46A");
    p.Body([&] { Ellipse(p.cr, 0, 0.05 * h, 0.38 * w, 0.05 * h); }, stand);
    p.Body([&] { cairo_rectangle(p.cr, -0.05 * w, 0.05 * h, 0.1 * w, 0.22 * h); }, stand);
    // The ball's top is fixed at 0.98h and its size follows w. The post ends at 0.27h, so the ball
    // reaches it only while h is below about 1.18w. For w = 1 and h = 1.1 the ball's bottom is at
    // 0.238 and the post's top at 0.297.
    const double r = 0.42 * w, cy = h - r - 0.02 * h;
    p.Body([&] { Circle(p.cr, 0, cy, r); }, sea, 0.06);
    // The clip holds the land and its ink inside the ball. The restore has to come before the
    // bracket below, which lies outside the ball and would otherwise be cut away.
    cairo_save(p.cr);
    Circle(p.cr, 0, cy, r);
    cairo_clip(p.cr);
    p.Flat([&] { Ellipse(p.cr, -0.15 * w, cy + 0.12 * w, 0.18 * w, 0.13 * w); }, land);
    p.Flat([&] { Ellipse(p.cr, 0.2 * w, cy - 0.12 * w, 0.14 * w, 0.18 * w); }, land);
    cairo_restore(p.cr);
    cairo_new_path(p.cr);
    // Runs from 99 to 261 degrees, so the bracket hugs the left side of the ball. Its radius of
    // 0.48w plus half its line width comes to 0.505w.
    cairo_arc(p.cr, 0, cy, r + 0.06 * w, PI * 0.55, PI * 1.45);
    SetColor(p.cr, stand.Darker(0.8));
    cairo_set_line_width(p.cr, 0.05 * w);
    cairo_stroke(p.cr);
    Shine(p, -0.16 * w, cy + 0.18 * w, 0.09 * w, 0.05 * w);
}

// The radius is half the shorter side, so the clock stays round and is centred in the height of
// any box.
void WallClock(const Pen& p, double w, double h) {
    const double r = std::min(w, h) / 2, cy = h / 2;
    p.Body([&] { Circle(p.cr, 0, cy, r); }, p.C("main", "#FF6F59"), 0.05);
    p.Flat([&] { Circle(p.cr, 0, cy, r * 0.78); }, Hex("#FFF8EA"));
    // Twelve marks, 30 degrees apart, run from 0.62 to 0.7 of the radius. They stay inside the
    // pale face, which ends at 0.78.
    for (int i = 0; i < 12; ++i) {
        const double a = i * PI / 6;
        p.Line(std::cos(a) * r * 0.62, cy + std::sin(a) * r * 0.62, std::cos(a) * r * 0.7, cy + std::sin(a) * r * 0.7,
               0.8);
    }
    // The longer hand points straight up. The shorter one points about 23 degrees below the right,
    // a little before the four o'clock mark.
    p.Line(0, cy, 0, cy + r * 0.5, 1.4);
    p.Line(0, cy, r * 0.35, cy - r * 0.15, 1.4);
}

// Drawn from back to front: legs, backrest, seat, seat cushions, armrests, then the loose cushion.
// The armrests cover the outer ends of the seat, so they must follow it.
void Sofa(const Pen& p, double w, double h) {
    const Rgba cloth = p.C("main", "#F08A6C"), legs = p.C("legs", "#7A4B32"), cushion = p.C("accent", "#FFC145");
    for (double x : {-0.4, 0.4}) p.Body([&] { cairo_rectangle(p.cr, x * w - 0.03 * w, 0, 0.06 * w, 0.12 * h); }, legs);
    p.Body([&] { RoundRect(p.cr, -0.42 * w, 0.45 * h, 0.84 * w, 0.55 * h, 0.12 * h); }, cloth.Darker(0.93), 0.05);
    p.Body([&] { RoundRect(p.cr, -0.44 * w, 0.1 * h, 0.88 * w, 0.42 * h, 0.08 * h); }, cloth, 0.05);
    for (double x : {-0.2, 0.2})
        p.Body([&] { RoundRect(p.cr, x * w - 0.2 * w, 0.38 * h, 0.4 * w, 0.2 * h, 0.07 * h); }, cloth.Lighter(0.12),
               0.04);
    // Here x is the left edge, not the centre as for the legs: -0.5 and 0.38 + 0.12 = 0.5 make the
    // armrests flush with both sides of the box.
    for (double x : {-0.5, 0.38})
        p.Body([&] { RoundRect(p.cr, x * w, 0.1 * h, 0.12 * w, 0.62 * h, 0.06 * w); }, cloth.Darker(0.95), 0.04);
    p.Body(
        [&] {
            // Tilts the cushion about 14 degrees around its own centre. Restoring the state resets
            // the transform but keeps the path, so Body still gets the tilted shape with normal
            // line widths.
            cairo_save(p.cr);
            cairo_translate(p.cr, -0.24 * w, 0.7 * h);
            cairo_rotate(p.cr, 0.25);
            RoundRect(p.cr, -0.09 * w, -0.12 * h, 0.18 * w, 0.24 * h, 0.05 * w);
            cairo_restore(p.cr);
        },
        cushion, 0.04);
}

// The legs narrow towards the floor, from 0.09w to 0.07w, and run 0.02h up into the tabletop,
// which is drawn after them. The fruit comes before the bowl so that the bowl's front hides its
// lower part.
void Table(const Pen& p, double w, double h) {
    const Rgba wood = p.C("main", "#C98A55"), cloth = p.C("bowl", "#F4F1EA");
    for (double x : {-0.4, 0.4})
        p.Body(
            [&] {
                Poly(p.cr, {{x * w - 0.035 * w, 0},
                            {x * w + 0.035 * w, 0},
                            {x * w + 0.045 * w, 0.82 * h},
                            {x * w - 0.045 * w, 0.82 * h}});
            },
            wood.Darker(0.9));
    p.Body([&] { RoundRect(p.cr, -0.5 * w, 0.8 * h, w, 0.12 * h, 0.03 * h); }, wood, 0.03);
    // a tablecloth runner and a bowl of fruit
    p.Body([&] { Circle(p.cr, -0.07 * w, 0.97 * h, 0.05 * h); }, Hex("#FF6F59"), 0.02);
    p.Body([&] { Circle(p.cr, 0.07 * w, 0.97 * h, 0.05 * h); }, Hex("#FFC145"), 0.02);
    p.Body([&] { Circle(p.cr, 0.0, 0.99 * h, 0.05 * h); }, Hex("#5CC46A"), 0.02);
    p.Body(
        [&] {
            cairo_new_sub_path(p.cr);
            // With y pointing up, going from 0 to PI in the negative direction passes through the
            // lowest point, so this is the lower half of the circle. Closing the path gives the
            // flat rim.
            cairo_arc_negative(p.cr, 0, 0.99 * h, 0.16 * w, 0, PI);
            cairo_close_path(p.cr);
        },
        cloth, 0.02);
}

// The line at 0.66h divides the two doors. The handles, 0.72h to 0.88h and 0.42h to 0.6h, must
// stay on either side of it if it moves.
void Fridge(const Pen& p, double w, double h) {
    const Rgba body = p.C("main", "#E6F0F4");
    p.Body([&] { RoundRect(p.cr, -0.5 * w, 0.02 * h, w, 0.98 * h, 0.12 * w); }, body, 0.06);
    p.Line(-0.5 * w, 0.66 * h, 0.5 * w, 0.66 * h);
    p.Body([&] { RoundRect(p.cr, 0.3 * w, 0.72 * h, 0.07 * w, 0.16 * h, 0.03 * w); }, Hex("#9FB3BF"), 0.01);
    p.Body([&] { RoundRect(p.cr, 0.3 * w, 0.42 * h, 0.07 * w, 0.18 * h, 0.03 * w); }, Hex("#9FB3BF"), 0.01);
    p.Flat([&] { Circle(p.cr, -0.2 * w, 0.56 * h, 0.06 * w); }, Hex("#FF6F59"));
    p.Flat([&] { cairo_rectangle(p.cr, -0.32 * w, 0.4 * h, 0.22 * w, 0.12 * h); }, Hex("#FFF3DC"));
    p.Flat([&] { Circle(p.cr, -0.1 * w, 0.8 * h, 0.05 * w); }, Hex("#5CC46A"));
    p.Fill([&] { RoundRect(p.cr, -0.42 * w, 0.1 * h, 0.08 * w, 0.5 * h, 0.04 * w); }, Rgba{1, 1, 1, 0.5});
    // Drawn last, because the cabinet starts at 0.02h and the base strip, reaching 0.03h, covers
    // its lower edge.
    p.Body([&] { cairo_rectangle(p.cr, -0.42 * w, 0, 0.84 * w, 0.03 * h); }, Hex("#7C8B94"), 0.0);
}

// The pole ends at 0.75h, inside the shade that starts at 0.7h and is drawn over it.
void FloorLamp(const Pen& p, double w, double h) {
    const Rgba metal = p.C("frame", "#5B4A6B"), shade = p.C("main", "#FFD27A");
    p.Body([&] { Ellipse(p.cr, 0, 0.03 * h, 0.35 * w, 0.03 * h); }, metal);
    p.Body([&] { cairo_rectangle(p.cr, -0.035 * w, 0.03 * h, 0.07 * w, 0.72 * h); }, metal);
    p.Body(
        [&] {
            Poly(p.cr, {{-0.48 * w, 0.7 * h}, {0.48 * w, 0.7 * h}, {0.28 * w, h}, {-0.28 * w, h}});
        },
        shade, 0.04);
}

void PlantPot(const Pen& p, double w, double h) {
    const Rgba pot = p.C("pot", "#E0875A"), leaf = p.C("main", "#4FB36B");
    // Directions in radians, fanned around straight up (about 1.57). The last two belong to
    // shorter leaves of 0.45h instead of 0.6h, which are drawn in front. Entry 0 ends up at 0.95,
    // entry 4 at 1.2 + 0.1 - 0.05 = 1.25.
    const double angles[] = {1.0, 1.35, 1.7, 2.05, 1.2, 1.9};
    for (int i = 0; i < 6; ++i)
        p.Body(
            [&] { Leaf(p.cr, 0, 0.38 * h, (i < 4 ? 0.6 : 0.45) * h, 0.22 * w, angles[i] + (i < 4 ? 0 : 0.1) - 0.05); },
            leaf, 0.03);
    // The leaves all grow from the middle of the pot's top at 0.38h. Drawing the pot and its rim
    // afterwards hides where they meet.
    p.Body([&] { Poly(p.cr, {{-0.3 * w, 0}, {0.3 * w, 0}, {0.4 * w, 0.38 * h}, {-0.4 * w, 0.38 * h}}); }, pot, 0.05);
    p.Body([&] { RoundRect(p.cr, -0.45 * w, 0.33 * h, 0.9 * w, 0.08 * h, 0.02 * h); }, pot.Lighter(0.1), 0.02);
}

// The cabin and its panes come first. The lower body reaches up to 0.56h and so covers the cabin's
// foot at 0.5h and the bottom 0.02h of the glass. The yellow lamp on the right and the red one on
// the left make the car face right.
void Car(const Pen& p, double w, double h) {
    const Rgba paint = p.C("main", "#4DA8F0"), glass = p.C("glass", "#CFEFFF");
    p.Body(
        [&] {
            Poly(p.cr, {{-0.3 * w, 0.5 * h}, {0.22 * w, 0.5 * h}, {0.12 * w, 0.95 * h}, {-0.2 * w, 0.95 * h}});
        },
        paint.Darker(0.95), 0.04);
    p.Flat(
        [&] {
            Poly(p.cr, {{-0.25 * w, 0.54 * h}, {-0.06 * w, 0.54 * h}, {-0.06 * w, 0.86 * h}, {-0.17 * w, 0.86 * h}});
        },
        glass);
    p.Flat(
        [&] {
            Poly(p.cr, {{-0.02 * w, 0.54 * h}, {0.17 * w, 0.54 * h}, {0.09 * w, 0.86 * h}, {-0.02 * w, 0.86 * h}});
        },
        glass);
    p.Body([&] { RoundRect(p.cr, -0.5 * w, 0.14 * h, w, 0.42 * h, 0.14 * h); }, paint, 0.06);
    p.Flat([&] { RoundRect(p.cr, 0.4 * w, 0.36 * h, 0.08 * w, 0.1 * h, 0.03 * h); }, Hex("#FFE08A"));
    p.Flat([&] { RoundRect(p.cr, -0.49 * w, 0.36 * h, 0.05 * w, 0.1 * h, 0.02 * h); }, Hex("#FF6F59"));
    p.Line(-0.05 * w, 0.2 * h, -0.05 * w, 0.5 * h, 0.8);
    // The wheel radius equals the height of its centre, 0.16h, so the tyres touch the ground. They
    // follow the body so that they overlap its lower edge.
    for (double x : {-0.3, 0.3}) {
        p.Body([&] { Circle(p.cr, x * w, 0.16 * h, 0.16 * h); }, Hex("#3B3F4A"), 0.03);
        p.Flat([&] { Circle(p.cr, x * w, 0.16 * h, 0.07 * h); }, Hex("#C9D2DA"));
    }
}

void BusStop(const Pen& p, double w, double h) {
    const Rgba frame = p.C("main", "#3FA6A0"), glass = p.C("glass", "#CDEFF2"), sign = p.C("sign", "#FFC145");
    // Fill leaves no ink, so the pane's outline is stroked by hand just below. The two rectangles
    // must stay the same.
    p.Fill([&] { cairo_rectangle(p.cr, -0.42 * w, 0.12 * h, 0.56 * w, 0.7 * h); }, glass.WithAlpha(0.6));
    cairo_new_path(p.cr);
    cairo_rectangle(p.cr, -0.42 * w, 0.12 * h, 0.56 * w, 0.7 * h);
    SetColor(p.cr, p.ink);
    cairo_set_line_width(p.cr, p.line);
    cairo_stroke(p.cr);
    // x is the left edge of a post. The posts lie over the pane's sides at -0.42w and 0.14w.
    for (double x : {-0.45, 0.14}) p.Body([&] { cairo_rectangle(p.cr, x * w - 0.0, 0, 0.05 * w, 0.86 * h); }, frame);
    p.Body([&] { RoundRect(p.cr, -0.5 * w, 0.82 * h, 0.72 * w, 0.07 * h, 0.02 * h); }, frame.Darker(0.9), 0.02);
    p.Body([&] { RoundRect(p.cr, -0.36 * w, 0.26 * h, 0.44 * w, 0.06 * h, 0.02 * h); }, Hex("#D9895B"), 0.02);
    p.Body([&] { cairo_rectangle(p.cr, 0.36 * w, 0, 0.05 * w, 0.84 * h); }, Hex("#7C8B94"));
    p.Body([&] { Circle(p.cr, 0.385 * w, 0.86 * h, 0.12 * w); }, sign, 0.03);
    p.Flat([&] { RoundRect(p.cr, 0.33 * w, 0.84 * h, 0.11 * w, 0.06 * w, 0.01 * w); }, Hex("#FFFFFF"));
}

void TrafficLight(const Pen& p, double w, double h) {
    const Rgba box = p.C("main", "#3B4A5A");
    p.Body([&] { cairo_rectangle(p.cr, -0.08 * w, 0, 0.16 * w, 0.7 * h); }, Hex("#6B7A88"));
    p.Body([&] { RoundRect(p.cr, -0.45 * w, 0.6 * h, 0.9 * w, 0.4 * h, 0.15 * w); }, box, 0.04);
    // Yellow and green are darkened, so the red lamp on top looks lit.
    const Rgba lights[] = {Hex("#FF6F59"), Hex("#FFC145").Darker(0.6), Hex("#5CC46A").Darker(0.55)};
    // The lamps sit at 0.93h, 0.8h and 0.67h. With a radius of 0.26w they stay apart only while h
    // is at least four times w.
    for (int i = 0; i < 3; ++i) p.Flat([&] { Circle(p.cr, 0, (0.93 - i * 0.13) * h, 0.26 * w); }, lights[i]);
    Shine(p, -0.08 * w, 0.95 * h, 0.08 * w, 0.04 * w, 0.6);
}

// The wide side piece is drawn before the barrel, which hides its middle and leaves a stub of
// 0.18w showing on each side. The dome and the knob then close the top.
void Hydrant(const Pen& p, double w, double h) {
    const Rgba red = p.C("main", "#E8554A");
    p.Body([&] { RoundRect(p.cr, -0.45 * w, 0, 0.9 * w, 0.12 * h, 0.03 * h); }, red.Darker(0.85), 0.02);
    p.Body([&] { RoundRect(p.cr, -0.5 * w, 0.42 * h, w, 0.16 * h, 0.05 * h); }, red.Darker(0.92), 0.02);
    p.Body([&] { RoundRect(p.cr, -0.32 * w, 0.1 * h, 0.64 * w, 0.7 * h, 0.1 * w); }, red, 0.05);
    p.Body([&] { Ellipse(p.cr, 0, 0.82 * h, 0.36 * w, 0.14 * h); }, red.Darker(0.9), 0.03);
    p.Body([&] { Circle(p.cr, 0, 0.93 * h, 0.1 * w); }, red.Darker(0.9), 0.01);
}

void Umbrella(const Pen& p, double w, double h) {
    const Rgba a = p.C("main", "#FF6F59"), b = p.C("second", "#FFF3DC");
    p.Body([&] { cairo_rectangle(p.cr, -0.02 * w, 0, 0.04 * w, 0.8 * h); }, Hex("#C9C2B8"));
    const double cy = 0.62 * h, rx = 0.5 * w, ry = 0.36 * h;
    // The canopy outline, used three times: for the body, as the clip for the stripes, and for the
    // final ink line. Sharing it keeps all three in step.
    auto canopy = [&] {
        cairo_new_sub_path(p.cr);
        cairo_save(p.cr);
        cairo_translate(p.cr, 0, cy);
        cairo_scale(p.cr, rx, ry);
        // A stretched upper half circle from right to left. It ends at (-rx, cy), exactly where
        // the first scallop begins. The restore leaves the path alone but removes the stretch
        // before the scallops are added.
        cairo_arc(p.cr, 0, 0, 1, 0, PI);
        cairo_restore(p.cr);
        // Five scallops lead back to the right end. With w = 1 each is 0.2 wide, the first from
        // -0.5 to -0.3. The control points lie 0.08h down, so the curve itself dips by three
        // quarters of that, 0.06h.
        for (int i = 0; i < 5; ++i) {
            const double x0 = -rx + i * 2 * rx / 5, x1 = x0 + 2 * rx / 5;
            cairo_curve_to(p.cr, x0, cy - 0.08 * h, x1, cy - 0.08 * h, x1, cy);
        }
        cairo_close_path(p.cr);
    };
    p.Body(canopy, a, 0.05);
    cairo_save(p.cr);
    canopy();
    cairo_clip(p.cr);
    // Stripes fill sections 0, 2 and 4. Each starts below the scallops, for the clip to trim, and
    // narrows to a point near the top: at -0.04w, 0 and 0.04w.
    for (int i = 0; i < 5; i += 2) {
        const double x0 = -rx + i * 2 * rx / 5, x1 = x0 + 2 * rx / 5;
        p.Fill(
            [&] {
                Poly(p.cr, {{x0, cy - 0.1 * h}, {x1, cy - 0.1 * h}, {0.02 * w * (i - 2), h}, {0.02 * w * (i - 2), h}});
            },
            b.WithAlpha(0.9));
    }
    cairo_restore(p.cr);
    // The stripes have painted over the inner half of the outline, so it is stroked once more
    // after the clip is gone.
    canopy();
    SetColor(p.cr, p.ink);
    cairo_set_line_width(p.cr, p.line);
    cairo_stroke(p.cr);
    p.Body([&] { Circle(p.cr, 0, cy + ry, 0.03 * w); }, a.Darker(0.8), 0.0);
}

void Sandcastle(const Pen& p, double w, double h) {
    const Rgba sand = p.C("main", "#F2C77A");
    // Draws a side tower of width tw with its top at th. Splitting the width into five equal parts
    // gives three teeth with two notches of 0.08h between them. Its foot at 0.3h is hidden later
    // by the base, which reaches 0.32h.
    auto tower = [&](double x, double tw, double th) {
        p.Body(
            [&] {
                const double x0 = x - tw / 2, x1 = x + tw / 2, m = tw / 5;
                Poly(p.cr, {{x0, 0.3 * h},
                            {x1, 0.3 * h},
                            {x1, th},
                            {x1 - m, th},
                            {x1 - m, th - 0.08 * h},
                            {x1 - 2 * m, th - 0.08 * h},
                            {x1 - 2 * m, th},
                            {x0 + 2 * m, th},
                            {x0 + 2 * m, th - 0.08 * h},
                            {x0 + m, th - 0.08 * h},
                            {x0 + m, th},
                            {x0, th}});
            },
            sand, 0.05);
    };
    tower(-0.32 * w, 0.3 * w, 0.72 * h);
    tower(0.32 * w, 0.3 * w, 0.72 * h);
    // The flagpole starts at 0.75h, below the middle tooth of the keep at 0.8h. The keep is drawn
    // after it, so the pole seems to stand behind.
    p.Line(0, 0.75 * h, 0, h);
    p.Flat([&] { Poly(p.cr, {{0, 0.98 * h}, {0.2 * w, 0.92 * h}, {0, 0.86 * h}}); }, p.C("flag", "#FF6F59"));
    p.Body(
        [&] {
            Poly(p.cr, {{-0.24 * w, 0},
                        {0.24 * w, 0},
                        {0.24 * w, 0.8 * h},
                        {0.14 * w, 0.8 * h},
                        {0.14 * w, 0.74 * h},
                        {0.05 * w, 0.74 * h},
                        {0.05 * w, 0.8 * h},
                        {-0.05 * w, 0.8 * h},
                        {-0.05 * w, 0.74 * h},
                        {-0.14 * w, 0.74 * h},
                        {-0.14 * w, 0.8 * h},
                        {-0.24 * w, 0.8 * h}});
        },
        sand.Lighter(0.08), 0.05);
    p.Body([&] { RoundRect(p.cr, -0.5 * w, 0, w, 0.32 * h, 0.08 * h); }, sand.Darker(0.95), 0.04);
    p.Flat(
        [&] {
            cairo_new_sub_path(p.cr);
            // The arc gives the rounded top from right to left. The two lines go down the left
            // side and along the bottom, and closing the path adds the right side.
            cairo_arc(p.cr, 0, 0.3 * h, 0.09 * w, 0, PI);
            cairo_line_to(p.cr, -0.09 * w, 0.1 * h);
            cairo_line_to(p.cr, 0.09 * w, 0.1 * h);
            cairo_close_path(p.cr);
        },
        sand.Darker(0.6));
    for (double x : {-0.32, 0.32})
        p.Flat([&] { RoundRect(p.cr, x * w - 0.04 * w, 0.5 * h, 0.08 * w, 0.1 * h, 0.04 * w); }, sand.Darker(0.6));
}

void Palm(const Pen& p, double w, double h) {
    const Rgba trunk = p.C("trunk", "#C98A55"), leaf = p.C("main", "#4FB36B");
    const int segs = 7;
    // Seven stacked pieces follow a sine that leans to the right. Each is widened by 1.15 at its
    // top and reaches 0.02h into the next, which is drawn over it, so the trunk looks ringed.
    for (int i = 0; i < segs; ++i) {
        const double t0 = static_cast<double>(i) / segs, t1 = static_cast<double>(i + 1) / segs;
        const double x0 = 0.12 * w * std::sin(t0 * 1.6), x1 = 0.12 * w * std::sin(t1 * 1.6);
        const double y0 = t0 * 0.74 * h, y1 = t1 * 0.74 * h + 0.02 * h, hw0 = 0.075 * w * (1 - 0.35 * t0),
                     hw1 = 0.075 * w * (1 - 0.35 * t1);
        p.Body(
            [&] {
                Poly(p.cr, {{x0 - hw0, y0}, {x0 + hw0, y0}, {x1 + hw1 * 1.15, y1}, {x1 - hw1 * 1.15, y1}});
            },
            trunk, 0.02);
    }
    // The crown must sit at the end of the trunk: these are the loop's formulas at t = 1, with
    // 0.74h + 0.02h = 0.76h. Change the bend or height there and this has to follow.
    const double cx = 0.12 * w * std::sin(1.6), cy = 0.76 * h;
    const double angles[] = {0.25, 0.75, 1.35, 2.0, 2.55, 2.95};
    // Fronds on the right are turned 0.2 radians lower than listed, those past 1.5 are used as
    // they are: 0.25 becomes 0.05, while 2.0 stays 2.0. The 0.22h limit on length keeps their tips
    // below 0.98h.
    for (double a : angles)
        p.Body([&] { Leaf(p.cr, cx, cy, std::min(0.44 * w, 0.22 * h), 0.1 * h, a - 0.1 + (a > 1.5 ? 0.1 : -0.1)); },
               leaf, 0.03);
    for (const auto& c : {std::pair{-0.04, -0.03}, {0.04, -0.05}})
        p.Body([&] { Circle(p.cr, cx + c.first * w, cy + c.second * h, 0.05 * w); }, Hex("#8A5A3A"), 0.01);
}

void BeachBall(const Pen& p, double w, double h) {
    const double r = std::min(w, h) / 2, cy = h / 2;
    p.Body([&] { Circle(p.cr, 0, cy, r); }, Hex("#FFFFFF"), 0.06);
    const Rgba cols[] = {p.C("main", "#FF6F59"), p.C("second", "#4DA8F0"), p.C("third", "#FFC145")};
    cairo_save(p.cr);
    // The clip stops half a line width inside the edge, so the coloured wedges do not paint over
    // the ink outline.
    Circle(p.cr, 0, cy, r - p.line / 2);
    cairo_clip(p.cr);
    for (int i = 0; i < 3; ++i) {
        // The wedges are centred at 90, 210 and 330 degrees. Each is one radian wide, about 57
        // degrees, which leaves white gaps of about 63. They overshoot to 1.1r and the clip gives
        // them their round edge.
        const double a = PI / 2 + i * 2 * PI / 3;
        p.Fill(
            [&] {
                cairo_move_to(p.cr, 0, cy);
                cairo_arc(p.cr, 0, cy, r * 1.1, a - 0.5, a + 0.5);
                cairo_close_path(p.cr);
            },
            cols[i]);
    }
    cairo_restore(p.cr);
    // The white cap hides the point where the wedges meet.
    p.Flat([&] { Circle(p.cr, 0, cy, r * 0.14); }, Hex("#FFFFFF"));
    Shine(p, -0.35 * r, cy + 0.45 * r, 0.22 * r, 0.12 * r, 0.6);
}

void Balloons(const Pen& p, double w, double h) {
    const Rgba cols[] = {p.C("main", "#F0568A"), p.C("second", "#4DA8F0"), p.C("third", "#FFC145")};
    const double bx[] = {-0.25, 0.24, 0.0}, by[] = {0.72, 0.74, 0.84};
    const double rx = 0.24 * w, ry = 0.12 * h;
    // All strings are drawn before any balloon. In a single loop, a later string could cross a
    // balloon already painted. Each string starts at the bottom centre and ends at the lowest
    // point of its balloon, y - ry.
    for (int i = 0; i < 3; ++i) {
        cairo_new_path(p.cr);
        cairo_move_to(p.cr, 0, 0.02 * h);
        cairo_curve_to(p.cr, 0.05 * w, 0.3 * h, bx[i] * w - 0.05 * w, 0.4 * h, bx[i] * w, by[i] * h - ry);
        SetColor(p.cr, p.ink);
        cairo_set_line_width(p.cr, p.line * 0.6);
        cairo_stroke(p.cr);
    }
    for (int i = 0; i < 3; ++i) {
        const double x = bx[i] * w, y = by[i] * h;
        p.Body(
            [&] {
                Ellipse(p.cr, x, y, rx, ry);
                // The knot is a small triangle whose tip reaches 0.01h into the balloon, so the
                // two shapes join.
                Poly(p.cr,
                     {{x - 0.04 * w, y - ry - 0.02 * h}, {x + 0.04 * w, y - ry - 0.02 * h}, {x, y - ry + 0.01 * h}});
            },
            cols[i], 0.05);
        Shine(p, x - rx * 0.4, y + ry * 0.35, rx * 0.22, ry * 0.28, 0.55);
    }
}

void Cake(const Pen& p, double w, double h) {
    const Rgba sponge = p.C("main", "#F7B7C8"), icing = p.C("icing", "#FFF8EA"), plate = Hex("#E8EEF2");
    p.Body([&] { Ellipse(p.cr, 0, 0.04 * h, 0.5 * w, 0.04 * h); }, plate, 0.01);
    // Draws one layer from height y, with icing along its top. The calls stack exactly: 0.05h +
    // 0.34h = 0.39h, then 0.39h + 0.26h = 0.65h, where the candles start. Changing a layer's
    // height means moving everything above it.
    auto tier = [&](double y, double tw, double th) {
        p.Body([&] { RoundRect(p.cr, -tw / 2, y, tw, th, 0.04 * w); }, sponge, 0.05);
        p.Flat(
            [&] {
                const double x0 = -tw / 2, top = y + th;
                cairo_move_to(p.cr, x0, top);
                // Five drips run along the edge, alternating in length. The control points lie
                // 0.1h or 0.13h below the top, so the curves reach down about 0.09h and 0.11h.
                for (int i = 0; i < 5; ++i) {
                    const double a = x0 + i * tw / 5, b = a + tw / 5;
                    cairo_line_to(p.cr, a, top - 0.06 * h);
                    cairo_curve_to(p.cr, a, top - 0.1 * h - 0.03 * h * (i % 2), b, top - 0.1 * h - 0.03 * h * (i % 2),
                                   b, top - 0.06 * h);
                }
                cairo_line_to(p.cr, x0 + tw, top);
                cairo_close_path(p.cr);
            },
            icing);
    };
    tier(0.05 * h, 0.86 * w, 0.34 * h);
    tier(0.39 * h, 0.56 * w, 0.26 * h);
    const Rgba flame = Hex("#FFC145");
    for (double x : {-0.14, 0.0, 0.14}) {
        p.Body([&] { cairo_rectangle(p.cr, x * w - 0.025 * w, 0.65 * h, 0.05 * w, 0.2 * h); }, Hex("#4DA8F0"), 0.01);
        p.Flat([&] { Ellipse(p.cr, x * w, 0.91 * h, 0.035 * w, 0.06 * h); }, flame);
    }
    for (double x : {-0.25, 0.05, 0.3}) p.Flat([&] { Circle(p.cr, x * w, 0.24 * h, 0.03 * w); }, Hex("#FF6F59"));
}

void Stage(const Pen& p, double w, double h) {
    const Rgba wood = p.C("main", "#D9895B"), curtain = p.C("skirt", "#C8406A"), trim = p.C("trim", "#FFC145");
    p.Body([&] { cairo_rectangle(p.cr, -0.5 * w, 0, w, 0.8 * h); }, curtain, 0.04);
    // Eleven folds, since the ones at 0 and 12 would fall on the outer edges. They use the same w
    // / 12 step as the scallops below, so each fold ends under the place where two scallops meet.
    for (int i = 1; i < 12; ++i)
        p.Stroke(-0.5 * w + i * w / 12, 0.05 * h, -0.5 * w + i * w / 12, 0.6 * h, curtain.Darker(0.8), p.line * 0.9);
    p.Body(
        [&] {
            for (int i = 0; i < 12; ++i) {
                const double x0 = -0.5 * w + i * w / 12;
                cairo_new_sub_path(p.cr);
                // Going from 0 to PI in the negative direction gives the lower half circle, so the
                // trim hangs down from the band. The floor, drawn afterwards from 0.78h, closes
                // the band's upper edge.
                cairo_arc_negative(p.cr, x0 + w / 24, 0.68 * h, w / 24, 0, PI);
                cairo_close_path(p.cr);
            }
            cairo_rectangle(p.cr, -0.5 * w, 0.68 * h, w, 0.1 * h);
        },
        trim, 0.02);
    p.Body([&] { RoundRect(p.cr, -0.5 * w, 0.78 * h, w, 0.22 * h, 0.04 * h); }, wood, 0.04);
}

// The bow loops come first. They reach down to 0.76h, and the lid, with its top at 0.78h, covers
// their lower edges. The vertical ribbon is drawn last, over both box and lid.
void Gift(const Pen& p, double w, double h) {
    const Rgba box = p.C("main", "#9B6BE8"), ribbon = p.C("ribbon", "#FFC145");
    p.Body([&] { Ellipse(p.cr, -0.14 * w, 0.86 * h, 0.16 * w, 0.1 * h); }, ribbon, 0.02);
    p.Body([&] { Ellipse(p.cr, 0.14 * w, 0.86 * h, 0.16 * w, 0.1 * h); }, ribbon, 0.02);
    p.Body([&] { cairo_rectangle(p.cr, -0.42 * w, 0, 0.84 * w, 0.62 * h); }, box, 0.05);
    p.Body([&] { RoundRect(p.cr, -0.5 * w, 0.58 * h, w, 0.2 * h, 0.03 * h); }, box.Lighter(0.1), 0.03);
    p.Flat([&] { cairo_rectangle(p.cr, -0.08 * w, 0, 0.16 * w, 0.78 * h); }, ribbon);
}

void Rocket(const Pen& p, double w, double h) {
    const Rgba hull = p.C("main", "#F4F1EA"), trim = p.C("accent", "#FF6F59"), glass = p.C("glass", "#4DA8F0");
    // The sign mirrors one fin to both sides. The fins start at 0.2w, inside the hull, which is
    // drawn later and hides their roots.
    for (double s : {-1.0, 1.0})
        p.Body(
            [&] {
                Poly(p.cr,
                     {{s * 0.2 * w, 0.42 * h}, {s * 0.5 * w, 0.1 * h}, {s * 0.5 * w, 0}, {s * 0.2 * w, 0.12 * h}});
            },
            trim, 0.03);
    p.Body([&] { RoundRect(p.cr, -0.16 * w, 0, 0.32 * w, 0.12 * h, 0.03 * w); }, Hex("#7C8B94"), 0.02);
    p.Body(
        [&] {
            cairo_move_to(p.cr, -0.26 * w, 0.08 * h);
            cairo_line_to(p.cr, 0.26 * w, 0.08 * h);
            cairo_curve_to(p.cr, 0.36 * w, 0.45 * h, 0.3 * w, 0.75 * h, 0, h);
            cairo_curve_to(p.cr, -0.3 * w, 0.75 * h, -0.36 * w, 0.45 * h, -0.26 * w, 0.08 * h);
            cairo_close_path(p.cr);
        },
        hull, 0.06);
    // Repeats the hull's outline as a clip, so it has to be changed together with the path above.
    // The rectangles for nose and tail are deliberately too wide; the clip shapes them and leaves
    // just their edges at 0.8h and 0.16h as visible lines across the hull.
    cairo_save(p.cr);
    cairo_move_to(p.cr, -0.26 * w, 0.08 * h);
    cairo_line_to(p.cr, 0.26 * w, 0.08 * h);
    cairo_curve_to(p.cr, 0.36 * w, 0.45 * h, 0.3 * w, 0.75 * h, 0, h);
    cairo_curve_to(p.cr, -0.3 * w, 0.75 * h, -0.36 * w, 0.45 * h, -0.26 * w, 0.08 * h);
    cairo_clip(p.cr);
    p.Flat([&] { cairo_rectangle(p.cr, -w, 0.8 * h, 2 * w, h); }, trim);
    p.Flat([&] { cairo_rectangle(p.cr, -w, 0.0, 2 * w, 0.16 * h); }, trim);
    cairo_restore(p.cr);
    p.Body([&] { Circle(p.cr, 0, 0.58 * h, 0.15 * w); }, Hex("#C9D2DA"), 0.02);
    p.Flat([&] { Circle(p.cr, 0, 0.58 * h, 0.1 * w); }, glass);
    Shine(p, -0.04 * w, 0.61 * h, 0.04 * w, 0.025 * w, 0.7);
    // The third fin is seen edge-on, so it is a thin strip in front of the hull and has to come
    // after it.
    p.Body(
        [&] {
            Poly(p.cr, {{-0.04 * w, 0.02 * h}, {0.04 * w, 0.02 * h}, {0.025 * w, 0.3 * h}, {-0.025 * w, 0.3 * h}});
        },
        trim, 0.0);
}

void Moon(const Pen& p, double w, double h) {
    const double r = std::min(w, h) / 2, cy = h / 2;
    const Rgba face = p.C("main", "#FFF0B8");
    p.Fill([&] { Circle(p.cr, 0, cy, r); }, face.WithAlpha(0.0));
    p.Body([&] { Circle(p.cr, 0, cy, r * 0.96); }, face, 0.08);
    // Each entry is x, y and radius as fractions of r. No clip is needed, because the farthest
    // crater edge lies about 0.56r from the centre, well inside the 0.96r disc.
    for (const auto& c : {std::array{-0.3, 0.2, 0.2}, {0.25, 0.35, 0.12}, {0.15, -0.35, 0.18}, {-0.2, -0.25, 0.1}})
        p.Fill([&] { Circle(p.cr, c[0] * r, cy + c[1] * r, c[2] * r); }, face.Darker(0.88));
}

void Planet(const Pen& p, double w, double h) {
    const Rgba body = p.C("main", "#F08A6C"), ring = p.C("ring", "#FFD27A");
    const double r = std::min(0.34 * w, 0.48 * h), cy = h / 2;
    // Leaves an arc of the tilted ring as the current path. The transform is restored before
    // anything is stroked; otherwise the flattening would also squash the line and make the ring
    // uneven in width.
    auto ringPath = [&](double a0, double a1) {
        cairo_new_path(p.cr);
        cairo_save(p.cr);
        cairo_translate(p.cr, 0, cy);
        cairo_rotate(p.cr, 0.25);
        cairo_scale(p.cr, 0.47 * w / 1.03, 0.16 * h);
        cairo_arc(p.cr, 0, 0, 1, a0, a1);
        cairo_restore(p.cr);
    };
    // Strokes the arc twice, first in ink and then in colour on top. With h = 1 and a line of
    // 0.035 the widths are 0.14 and 0.07, which leaves 0.035 of ink on either side. The path is
    // built again because cairo_stroke clears it.
    auto strokeRing = [&](double a0, double a1) {
        ringPath(a0, a1);
        SetColor(p.cr, p.ink);
        cairo_set_line_width(p.cr, 0.07 * h + 2 * p.line);
        cairo_stroke(p.cr);
        ringPath(a0, a1);
        SetColor(p.cr, ring);
        cairo_set_line_width(p.cr, 0.07 * h);
        cairo_stroke(p.cr);
    };
    // The upper half of the ring goes behind the planet and the lower half, at the end, in front
    // of it. Changing this order breaks the illusion that the ring goes around.
    strokeRing(0, PI);
    p.Body([&] { Circle(p.cr, 0, cy, r); }, body, 0.08);
    cairo_save(p.cr);
    Circle(p.cr, 0, cy, r);
    cairo_clip(p.cr);
    // The bands are wider than the disc, 1.2r to each side, so their rounded ends fall outside the
    // clip.
    p.Fill([&] { Ellipse(p.cr, 0, cy + 0.35 * r, r * 1.2, 0.14 * r); }, body.Lighter(0.2));
    p.Fill([&] { Ellipse(p.cr, 0, cy - 0.3 * r, r * 1.2, 0.1 * r); }, body.Darker(0.9));
    cairo_restore(p.cr);
    strokeRing(PI, 2 * PI);
}

void Star(const Pen& p, double w, double h) {
    const double r = std::min(w, h) / 2, cy = h / 2;
    p.Body(
        [&] {
            // Ten corners, 36 degrees apart, start at the top. Even ones lie at 0.95r and odd ones
            // at 0.45r, which gives five points. The first corner is a move, so no line leads to
            // it from elsewhere.
            for (int i = 0; i < 10; ++i) {
                const double a = PI / 2 + i * PI / 5, rr = i % 2 ? r * 0.45 : r * 0.95;
                if (i == 0) cairo_move_to(p.cr, std::cos(a) * rr, cy + std::sin(a) * rr);
                else cairo_line_to(p.cr, std::cos(a) * rr, cy + std::sin(a) * rr);
            }
            cairo_close_path(p.cr);
        },
        p.C("main", "#FFD45C"), 0.05);
}

void Slide(const Pen& p, double w, double h) {
    const Rgba frame = p.C("frame", "#4DA8F0"), chute = p.C("main", "#FFC145");
    const double lx = -0.42 * w, top = 0.78 * h;
    for (double x : {lx - 0.04 * w, lx + 0.14 * w})
        p.Body([&] { cairo_rectangle(p.cr, x, 0, 0.05 * w, top + 0.15 * h); }, frame, 0.02);
    // Rungs sit at 0.15h, 0.31h, 0.47h and 0.63h; the next, at 0.79h, would be above the platform
    // at 0.78h.
    for (double y = 0.15 * h; y < top; y += 0.16 * h)
        p.Body([&] { cairo_rectangle(p.cr, lx, y, 0.12 * w, 0.035 * h); }, frame.Lighter(0.2), 0);
    p.Body(
        [&] {
            // The chute's upper edge runs down to the right and its lower edge comes back. The
            // band is 0.12h thick at the platform and 0.08h at the end. The platform is drawn last
            // and covers the seam.
            cairo_move_to(p.cr, lx + 0.12 * w, top);
            cairo_curve_to(p.cr, 0.05 * w, top, 0.1 * w, 0.12 * h, 0.5 * w, 0.08 * h);
            cairo_line_to(p.cr, 0.5 * w, 0.0);
            cairo_curve_to(p.cr, 0.05 * w, 0.02 * h, 0.0, top - 0.16 * h, lx + 0.12 * w, top - 0.12 * h);
            cairo_close_path(p.cr);
        },
        chute, 0.04);
    p.Body([&] { RoundRect(p.cr, lx - 0.06 * w, top, 0.28 * w, 0.06 * h, 0.02 * h); }, frame.Darker(0.9), 0.02);
}

// The x values are left edges. The backrest stands on the right, so the chair faces left. The
// seat, 0.44h to 0.53h, is drawn over the joint between the rear leg, ending at 0.48h, and the
// back post, starting at 0.45h.
void Chair(const Pen& p, double w, double h) {
    const Rgba wood = p.C("main", "#D9895B");
    for (double x : {-0.4, 0.32})
        p.Body([&] { cairo_rectangle(p.cr, x * w, 0, 0.08 * w, 0.48 * h); }, wood.Darker(0.9), 0.02);
    p.Body([&] { cairo_rectangle(p.cr, 0.32 * w, 0.45 * h, 0.08 * w, 0.55 * h); }, wood.Darker(0.9), 0.02);
    p.Body([&] { RoundRect(p.cr, -0.5 * w, 0.44 * h, w, 0.09 * h, 0.03 * h); }, wood, 0.03);
    p.Body([&] { RoundRect(p.cr, 0.12 * w, 0.72 * h, 0.38 * w, 0.26 * h, 0.05 * h); }, p.C("accent", "#2BB8B0"), 0.03);
}

// The cooker top is at 0.72h, where the pot stands. The lid starts at 0.91h, a little below the
// pot's rim at 0.94h, and hides it. The orange glow is translucent, so the dark oven door shows
// through.
void Stove(const Pen& p, double w, double h) {
    const Rgba body = p.C("main", "#EEF2F4"), pot = p.C("pot", "#FF6F59");
    p.Body([&] { RoundRect(p.cr, -0.5 * w, 0, w, 0.72 * h, 0.04 * w); }, body, 0.05);
    p.Body([&] { RoundRect(p.cr, -0.38 * w, 0.1 * h, 0.76 * w, 0.36 * h, 0.04 * w); }, Hex("#5B6470"), 0.02);
    p.Fill([&] { RoundRect(p.cr, -0.3 * w, 0.16 * h, 0.6 * w, 0.24 * h, 0.03 * w); }, Hex("#FFB45C").WithAlpha(0.55));
    p.Line(-0.3 * w, 0.52 * h, 0.3 * w, 0.52 * h, 1.6);
    for (double x : {-0.3, -0.1, 0.1, 0.3}) p.Flat([&] { Circle(p.cr, x * w, 0.62 * h, 0.05 * w); }, Hex("#9FB3BF"));
    p.Body([&] { RoundRect(p.cr, -0.3 * w, 0.72 * h, 0.6 * w, 0.22 * h, 0.05 * w); }, pot, 0.04);
    p.Body([&] { RoundRect(p.cr, -0.36 * w, 0.91 * h, 0.72 * w, 0.05 * h, 0.02 * w); }, pot.Darker(0.85), 0.01);
    p.Body([&] { Circle(p.cr, 0, 0.97 * h, 0.04 * w); }, pot.Darker(0.85), 0.0);
}

void FerrisWheel(const Pen& p, double w, double h) {
    const Rgba frame = p.C("frame", "#F4F1EA"), rim = p.C("main", "#FF6F59");
    // The wheel is limited by both sides of the box and its rim line is centred on 0.92h at the
    // top, which leaves room for half the rim's width.
    const double r = std::min(0.42 * w, 0.4 * h), cy = h - r - 0.08 * h;
    const Rgba cabins[] = {Hex("#FFC145"), Hex("#2BB8B0"), Hex("#9B6BE8"),
                           Hex("#F0568A"), Hex("#4DA8F0"), Hex("#5CC46A")};
    for (double s : {-1.0, 1.0})
        p.Body(
            [&] {
                Poly(p.cr, {{0, cy}, {s * 0.04 * w, cy}, {s * 0.36 * w, 0}, {s * 0.28 * w, 0}});
            },
            frame.Darker(0.9), 0.02);
    // Twelve spokes at every 30 degrees. The six cabins start at the top in steps of 60, so each
    // hangs at the end of a spoke.
    for (int i = 0; i < 12; ++i) {
        const double a = i * PI / 6;
        p.Stroke(0, cy, std::cos(a) * r, cy + std::sin(a) * r, p.ink.WithAlpha(0.7), p.line * 0.8);
    }
    cairo_new_path(p.cr);
    cairo_arc(p.cr, 0, cy, r, 0, 2 * PI);
    SetColor(p.cr, p.ink);
    cairo_set_line_width(p.cr, 0.05 * w + 2 * p.line);
    // Keeping the path lets the same circle be stroked again, narrower and in colour, so that one
    // line width of ink remains inside and outside the rim.
    cairo_stroke_preserve(p.cr);
    SetColor(p.cr, rim);
    cairo_set_line_width(p.cr, 0.05 * w);
    cairo_stroke(p.cr);
    for (int i = 0; i < 6; ++i) {
        const double a = PI / 2 + i * PI / 3, x = std::cos(a) * r, y = cy + std::sin(a) * r;
        // The cabin's top is 0.02w below its point on the rim. Position alone depends on the
        // angle, so the cabins stay upright all the way round.
        p.Body([&] { RoundRect(p.cr, x - 0.07 * w, y - 0.13 * w, 0.14 * w, 0.11 * w, 0.03 * w); }, cabins[i], 0.02);
    }
    p.Body([&] { Circle(p.cr, 0, cy, 0.05 * w); }, frame, 0.0);
}

// The dome and its highlight come before the hull, which hides the dome's lower part. The darker
// underside then lies over the hull's lower edge.
void Ufo(const Pen& p, double w, double h) {
    const Rgba hull = p.C("main", "#9FB3BF"), glass = p.C("glass", "#A8F0D8");
    p.Body([&] { Ellipse(p.cr, 0, 0.62 * h, 0.26 * w, 0.34 * h); }, glass, 0.03);
    Shine(p, -0.08 * w, 0.8 * h, 0.06 * w, 0.06 * h, 0.6);
    p.Body([&] { Ellipse(p.cr, 0, 0.38 * h, 0.5 * w, 0.18 * h); }, hull, 0.05);
    p.Body([&] { Ellipse(p.cr, 0, 0.22 * h, 0.22 * w, 0.1 * h); }, hull.Darker(0.85), 0.02);
    // The outer lamps sit lower, at 0.36h, 0.33h and 0.3h from the middle outwards, to follow the
    // curve of the hull.
    for (int i = -2; i <= 2; ++i)
        p.Flat([&] { Circle(p.cr, i * 0.17 * w, 0.36 * h - std::abs(i) * 0.03 * h, 0.035 * w); }, Hex("#FFE08A"));
}

// Ties the art name used in the scenery source to its drawing. The two numbers passed to draw are
// the box's width and height, in that order.
struct ArtEntry {
    const char* name;
    void (*draw)(const Pen&, double, double);
};

// The one list behind DrawPropArt, HasPropArt and SceneryArtNames: a new drawing needs a function
// above and a row here. Names must be unique, since the first match is the one drawn.
constexpr ArtEntry ARTS[] = {
    {"tree", Tree},
    {"pine", Pine},
    {"bush", Bush},
    {"flowers", Flowers},
    {"bench", Bench},
    {"lamp-post", LampPost},
    {"school-desk", SchoolDesk},
    {"blackboard", Blackboard},
    {"bookshelf", Bookshelf},
    {"globe", Globe},
    {"wall-clock", WallClock},
    {"sofa", Sofa},
    {"table", Table},
    {"fridge", Fridge},
    {"floor-lamp", FloorLamp},
    {"plant-pot", PlantPot},
    {"car", Car},
    {"bus-stop", BusStop},
    {"traffic-light", TrafficLight},
    {"hydrant", Hydrant},
    {"umbrella", Umbrella},
    {"sandcastle", Sandcastle},
    {"palm", Palm},
    {"beach-ball", BeachBall},
    {"balloons", Balloons},
    {"cake", Cake},
    {"stage", Stage},
    {"gift", Gift},
    {"rocket", Rocket},
    {"moon", Moon},
    {"planet", Planet},
    {"star", Star},
    {"slide", Slide},
    {"chair", Chair},
    {"stove", Stove},
    {"ferris-wheel", FerrisWheel},
    {"ufo", Ufo},
};

} // namespace

// Compares names exactly, including case. An unknown name returns false before anything on the
// cairo context is touched.
bool DrawPropArt(const Pen& pen, const std::string& art, double w, double h) {
    for (const ArtEntry& a : ARTS) {
        if (art != a.name) continue;
        // Saving and restoring keeps the round joins and caps, and whatever else the drawing sets,
        // from reaching the caller's later work. The drawings rely on these settings and do not
        // set them themselves.
        cairo_save(pen.cr);
        cairo_set_line_join(pen.cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(pen.cr, CAIRO_LINE_CAP_ROUND);
        a.draw(pen, w, h);
        cairo_restore(pen.cr);
        return true;
    }
    return false;
}

// Searches the same table as DrawPropArt, so it is true exactly for the names that can be drawn,
// and it needs no cairo context. A source can thus be checked before any drawing starts.
bool HasPropArt(const std::string& art) {
    return std::any_of(std::begin(ARTS), std::end(ARTS), [&](const ArtEntry& a) { return art == a.name; });
}

} // namespace figura::bake::scenery

namespace figura::bake {

// Lives in this file because the table is in an unnamed namespace and cannot be reached from
// elsewhere. The names come back in table order, not sorted.
std::vector<std::string> SceneryArtNames() {
    std::vector<std::string> out;
    for (const auto& a : scenery::ARTS) out.emplace_back(a.name);
    return out;
}

} // namespace figura::bake
