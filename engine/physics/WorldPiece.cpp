/*
 * Bakes local collider pieces into Box2D shapes in world coordinates, then answers point and
 * overlap tests on them. Because Bake transforms the vertices themselves, the later tests hand
 * Box2D an identity transform. Each piece carries its own box, which Contains and Overlap use to
 * reject early.
 */
#include "engine/physics/WorldPiece.h"

#include <algorithm>
#include <cmath>

namespace figura::engine {

namespace {

bool Finite(b2Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
} // namespace

const b2Transform& IdentityTransform() {
    static const b2Transform identity = [] {
        b2Transform t;
        t.SetIdentity();
        return t;
    }();
    return identity;
}

bool WorldPiece::Bake(const ColliderGeometry& local, const Mat23& m, std::vector<WorldPiece>& out, b2AABB& bounds) {
    const float det = m.a * m.d - m.b * m.c;
    // Circles stay circles under uneven scale by taking the larger one: radius 0.5 with a = 2, d =
    // 3 and b = c = 0 becomes 1.5.
    const float maxScale = std::max(std::sqrt(m.a * m.a + m.b * m.b), std::sqrt(m.c * m.c + m.d * m.d));
    out.resize(local.size());
    size_t n = 0;
    bool finite = std::isfinite(det) && std::isfinite(m.tx) && std::isfinite(m.ty);
    for (const ColliderPiece& lp : local) {
        // n advances only for pieces that are kept, so a skipped piece's entry is reused by the
        // next one.
        WorldPiece& wp = out[n];
        wp.kind = lp.kind;
        auto apply = [&](Vec2 v) {
            const Vec2 w = m.Apply(v);
            return b2Vec2(w.x, w.y);
        };
        if (lp.kind == ColliderPiece::Kind::Polygon) {
            // A flattened polygon has no area and no usable normals.
            if (std::fabs(det) < 1e-12f) continue;
            b2PolygonShape& s = wp.polygon;
            const int c = lp.count;
            s.m_count = c;
            s.m_radius = 0.0f; // exact outlines: no skin around trigger shapes
            b2Vec2 sum(0.0f, 0.0f);
            for (int i = 0; i < c; ++i) {
                // a mirrored transform flips the winding; keep Box2D's counter-clockwise order
                s.m_vertices[i] = apply(lp.vertices[det > 0.0f ? i : c - 1 - i]);
                sum += s.m_vertices[i];
            }
            s.m_centroid = (1.0f / static_cast<float>(c)) * sum;
            b2Vec2 lo = s.m_vertices[0], hi = s.m_vertices[0];
            for (int i = 0; i < c; ++i) {
                const b2Vec2 e = s.m_vertices[(i + 1) % c] - s.m_vertices[i];
                // Points outward for counter-clockwise order: a bottom edge (1,0) gives (0,-1).
                b2Vec2 nrm(e.y, -e.x);
                nrm.Normalize();
                s.m_normals[i] = nrm;
                lo = b2Min(lo, s.m_vertices[i]);
                hi = b2Max(hi, s.m_vertices[i]);
            }
            wp.aabb.lowerBound = lo;
            wp.aabb.upperBound = hi;
        } else if (lp.kind == ColliderPiece::Kind::Circle) {
            const float r = lp.radius * maxScale;
            if (r <= 0.0f) continue;
            wp.circle.m_p = apply(lp.vertices[0]);
            wp.circle.m_radius = r;
            wp.aabb.lowerBound = wp.circle.m_p - b2Vec2(r, r);
            wp.aabb.upperBound = wp.circle.m_p + b2Vec2(r, r);
        } else {
            const b2Vec2 a = apply(lp.vertices[0]), b = apply(lp.vertices[1]);
            // Dropping zero-length edges also keeps the division in Contains away from zero.
            if ((a - b).LengthSquared() <= 0.0f) continue;
            const float r = lp.radius * maxScale;
            wp.edge.m_vertex1 = a;
            wp.edge.m_vertex2 = b;
            // Two-sided, so rays hit from either side.
            wp.edge.m_oneSided = false;
            wp.edge.m_radius = r;
            wp.aabb.lowerBound = b2Min(a, b) - b2Vec2(r, r);
            wp.aabb.upperBound = b2Max(a, b) + b2Vec2(r, r);
        }
        finite = finite && Finite(wp.aabb.lowerBound) && Finite(wp.aabb.upperBound);
        if (n == 0) bounds = wp.aabb;
        else bounds.Combine(wp.aabb);
        ++n;
    }
    out.resize(n);
    // One non-finite piece discards the whole collider.
    if (!finite) out.clear();
    if (out.empty()) bounds.lowerBound = bounds.upperBound = b2Vec2(m.tx, m.ty);
    // Reports finiteness, not whether pieces remain: a zero scale returns true with an empty list.
    return finite;
}

bool WorldPiece::Contains(b2Vec2 p) const {
    if (p.x < aabb.lowerBound.x || p.y < aabb.lowerBound.y || p.x > aabb.upperBound.x || p.y > aabb.upperBound.y)
        return false;
    if (kind == ColliderPiece::Kind::Edge) {
        // a thin edge holds no area; a thick one holds the points within its radius
        const b2Vec2 d = edge.m_vertex2 - edge.m_vertex1;
        // Projects p onto the segment and clamps to its ends. For (0,0) to (4,0) and p = (5,1), t
        // is 1.25, clamped to 1; the squared distance to (4,0) is 2, inside a radius of 1.5.
        const float t = std::clamp(b2Dot(p - edge.m_vertex1, d) / d.LengthSquared(), 0.0f, 1.0f);
        const b2Vec2 q = edge.m_vertex1 + t * d;
        return edge.m_radius > 0.0f && (p - q).LengthSquared() <= edge.m_radius * edge.m_radius;
    }
    return Shape().TestPoint(IdentityTransform(), p);
}

bool WorldPiece::Overlap(const WorldPiece& a, const WorldPiece& b) {
    if (!b2TestOverlap(a.aabb, b.aabb)) return false;
    if (a.kind == ColliderPiece::Kind::Circle && b.kind == ColliderPiece::Kind::Circle) {
        // Circles that just touch count as overlapping.
        const float r = a.circle.m_radius + b.circle.m_radius;
        return (a.circle.m_p - b.circle.m_p).LengthSquared() <= r * r;
    }
    return b2TestOverlap(&a.Shape(), 0, &b.Shape(), 0, IdentityTransform(), IdentityTransform());
}

} // namespace figura::engine
