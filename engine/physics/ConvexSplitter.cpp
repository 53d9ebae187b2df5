/*
 * Cuts an outline into convex polygons. Split rejects unusable points, lets Clean weld them and
 * orient the ring counter-clockwise, tests the ring with IsSimple, clips it into triangles and
 * merges neighbours. Until the last loop the pieces hold indices into the cleaned ring, so shared
 * corners are matched as exact integers. Pieces reach `out` only after the last possible failure,
 * which is how a failed call appends nothing.
 */
#include "engine/physics/ConvexSplitter.h"

#include <algorithm>
#include <cmath>

namespace figura::engine {

namespace {

// Tolerances scale with the outline's size, so tiny and huge silhouettes clean the same way.
float ScaleOf(const std::vector<Vec2>& pts) {
    float m = 0.0f;
    for (Vec2 p : pts) m = std::max({m, std::fabs(p.x), std::fabs(p.y)});
    // The floor keeps the tolerances above zero when all points sit at the origin.
    return std::max(m, 1e-3f);
}

// Positive for a left turn at b, negative for a right turn, zero in line: (0,0), (1,0), (1,1)
// gives 1.
float Turn(Vec2 a, Vec2 b, Vec2 c) { return Cross(b - a, c - b); }

bool SegmentsTouch(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    // Each pair tells on which sides of one segment the other's endpoints lie. Opposite signs in
    // both pairs mean a true crossing; a zero puts an endpoint on the other's line, and onSeg then
    // decides whether it is within the segment.
    const float d1 = Cross(b - a, c - a), d2 = Cross(b - a, d - a);
    const float d3 = Cross(d - c, a - c), d4 = Cross(d - c, b - c);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    auto onSeg = [](Vec2 p, Vec2 q, Vec2 r) { // r on p-q, given collinear
        return r.x >= std::min(p.x, q.x) && r.x <= std::max(p.x, q.x) && r.y >= std::min(p.y, q.y) &&
               r.y <= std::max(p.y, q.y);
    };
    return (d1 == 0 && onSeg(a, b, c)) || (d2 == 0 && onSeg(a, b, d)) || (d3 == 0 && onSeg(c, d, a)) ||
           (d4 == 0 && onSeg(c, d, b));
}

// Drops vertices whose neighbours are in line with them; returns false when fewer than 3 remain.
bool DropCollinear(std::vector<Vec2>& ring, float eps) {
    bool changed = true;
    // Removing a vertex gives its neighbours new edges, so passes repeat until one removes
    // nothing.
    while (changed && ring.size() >= 3) {
        changed = false;
        for (size_t i = 0; i < ring.size() && ring.size() >= 3; ++i) {
            const Vec2 a = ring[(i + ring.size() - 1) % ring.size()], b = ring[i], c = ring[(i + 1) % ring.size()];
            const float len = Distance(a, b) * Distance(b, c);
            // Turn equals the product of the edge lengths times the sine of the turning angle, so
            // dividing out len makes this a test on the angle, whatever the outline's size.
            if (std::fabs(Turn(a, b, c)) <= eps * std::max(len, eps)) {
                ring.erase(ring.begin() + static_cast<long>(i));
                changed = true;
                // At i = 0 this wraps around and the loop's ++i brings it back to 0, which is well
                // defined for size_t.
                --i;
            }
        }
    }
    return ring.size() >= 3;
}

// Expects counter-clockwise order. A straight corner fails too, so merging can't leave a vertex in
// the middle of an edge.
bool IsConvex(const std::vector<Vec2>& ring) {
    for (size_t i = 0; i < ring.size(); ++i)
        if (Turn(ring[i], ring[(i + 1) % ring.size()], ring[(i + 2) % ring.size()]) <= 0.0f) return false;
    return true;
}

} // namespace

// Positive for counter-clockwise rings: the unit square (0,0), (1,0), (1,1), (0,1) sums to 2 and
// returns 1.
float ConvexSplitter::SignedArea(const std::vector<Vec2>& ring) {
    float a = 0.0f;
    for (size_t i = 0; i < ring.size(); ++i) a += Cross(ring[i], ring[(i + 1) % ring.size()]);
    return 0.5f * a;
}

std::vector<Vec2> ConvexSplitter::Clean(const std::vector<Vec2>& outline) {
    const float scale = ScaleOf(outline);
    const float weld = 1e-5f * scale;
    std::vector<Vec2> ring;
    for (Vec2 p : outline)
        if (ring.empty() || Distance(ring.back(), p) > weld) ring.push_back(p);
    while (ring.size() > 1 && Distance(ring.front(), ring.back()) <= weld) ring.pop_back();
    if (ring.size() < 3 || !DropCollinear(ring, 1e-6f)) return {};
    const float area = SignedArea(ring);
    if (std::fabs(area) <= 1e-8f * scale * scale) return {};
    // Ear clipping and IsConvex both take a left turn as convex, so they depend on this order.
    if (area < 0.0f) std::reverse(ring.begin(), ring.end());
    return ring;
}

// Edges that merely touch count as crossing, so an outline pinched together at a point is refused.
// The cost is quadratic in the number of points.
bool ConvexSplitter::IsSimple(const std::vector<Vec2>& ring) {
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            if (j == i + 1 || (i == 0 && j == n - 1)) continue; // neighbours share a point
            if (SegmentsTouch(ring[i], ring[(i + 1) % n], ring[j], ring[(j + 1) % n])) return false;
        }
    return true;
}

bool ConvexSplitter::Split(const std::vector<Vec2>& outline, ColliderGeometry& out, std::string& why) {
    for (Vec2 p : outline)
        if (!IsFinite(p)) return why = "a point is not finite", false;
    // Counted apart from Clean, whose empty result can't tell too few points from points in line.
    size_t distinct = 0;
    const float weld = 1e-5f * ScaleOf(outline); // once: inside the pair loop it made long outlines cubic
    for (size_t i = 0; i < outline.size(); ++i) {
        bool seen = false;
        for (size_t j = 0; j < i && !seen; ++j) seen = Distance(outline[i], outline[j]) <= weld;
        distinct += seen ? 0 : 1;
    }
    if (distinct < 3) return why = "fewer than 3 distinct points", false;
    const std::vector<Vec2> ring = Clean(outline);
    if (ring.empty()) return why = "the points are collinear (no area)", false;
    if (!IsSimple(ring)) return why = "the outline crosses itself", false;

    // ear clipping over indices
    std::vector<std::vector<int>> pieces;
    std::vector<int> left(ring.size());
    for (size_t i = 0; i < ring.size(); ++i) left[i] = static_cast<int>(i);
    while (left.size() > 3) {
        const size_t m = left.size();
        bool clipped = false;
        for (size_t i = 0; i < m && !clipped; ++i) {
            const int ia = left[(i + m - 1) % m], ib = left[i], ic = left[(i + 1) % m];
            const Vec2 a = ring[ia], b = ring[ib], c = ring[ic];
            // At a right turn the triangle would lie outside the outline, so it can't be an ear.
            if (Turn(a, b, c) <= 0.0f) continue;
            bool empty = true;
            for (int j : left) {
                if (j == ia || j == ib || j == ic) continue;
                const Vec2 p = ring[j];
                // A point on the triangle's border blocks the ear as well as one inside it.
                if (Cross(b - a, p - a) >= 0 && Cross(c - b, p - b) >= 0 && Cross(a - c, p - c) >= 0) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            pieces.push_back({ia, ib, ic});
            left.erase(left.begin() + static_cast<long>(i));
            clipped = true;
        }
        // Each pass has to remove a vertex, otherwise the outer loop would never end.
        if (!clipped) return why = "the outline could not be split into convex pieces", false;
    }
    // The last three corners are a triangle themselves, so n vertices give n - 2 pieces, for
    // example 4 from 6.
    pieces.push_back(left);

    // merge neighbours across shared diagonals while the union stays convex and small enough
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t p = 0; p < pieces.size() && !merged; ++p)
            for (size_t q = p + 1; q < pieces.size() && !merged; ++q) {
                const auto& P = pieces[p];
                const auto& Q = pieces[q];
                // The two shared corners count once in the union: two triangles make 3 + 3 - 2 = 4
                // vertices.
                if (P.size() + Q.size() - 2 > static_cast<size_t>(ColliderPiece::MAX_VERTICES)) continue;
                for (size_t i = 0; !merged && i < P.size(); ++i) {
                    const int u = P[i], v = P[(i + 1) % P.size()];
                    for (size_t j = 0; j < Q.size(); ++j) {
                        // Both pieces run counter-clockwise, so their shared edge appears in
                        // opposite directions.
                        if (Q[j] != v || Q[(j + 1) % Q.size()] != u) continue;
                        std::vector<int> idx;
                        // Takes P from v round to u, then Q without those two: P = 0,1,2 and Q =
                        // 0,2,3 share edge 2-0 and join to 0,1,2,3.
                        for (size_t k = 0; k < P.size(); ++k) idx.push_back(P[(i + 1 + k) % P.size()]);
                        for (size_t k = 0; k + 2 < Q.size(); ++k) idx.push_back(Q[(j + 2 + k) % Q.size()]);
                        std::vector<Vec2> pts;
                        for (int k : idx) pts.push_back(ring[k]);
                        if (!IsConvex(pts)) break;
                        pieces[p] = std::move(idx);
                        // The erase shifts later pieces, so Q no longer refers to the merged one;
                        // setting `merged` ends the loops and restarts the search.
                        pieces.erase(pieces.begin() + static_cast<long>(q));
                        merged = true;
                        break;
                    }
                }
            }
    }

    for (const auto& piece : pieces) {
        ColliderPiece cp;
        cp.kind = ColliderPiece::Kind::Polygon;
        cp.count = static_cast<uint8_t>(piece.size());
        // Fits the fixed array, as pieces begin as triangles and merges stop at MAX_VERTICES.
        for (size_t k = 0; k < piece.size(); ++k) cp.vertices[k] = ring[piece[k]];
        out.push_back(cp);
    }
    return true;
}

} // namespace figura::engine
