/*
 * Turns a polyline into two-vertex edge pieces in local space, with offset added, and keeps a copy
 * of the settings it built from. ConfigChanged compares the public fields with that copy, so
 * direct edits to points are noticed without a setter.
 */
#include "engine/physics/EdgeCollider2D.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Log.h"

#include <cmath>

namespace figura::engine {

bool EdgeCollider2D::ConfigChanged() const {
    return !SameBits(edgeRadius, builtRadius) || points.size() != builtPoints.size() ||
           !SameBits(points.data(), builtPoints.data(), points.size() * sizeof(Vec2));
}

void EdgeCollider2D::Build(ColliderGeometry& out) const {
    // Copied before the early return, so a rejected configuration also counts as built and
    // ConfigChanged stays false until it is edited.
    builtPoints = points;
    builtRadius = edgeRadius;
    for (Vec2 p : points)
        if (!IsFinite(p)) {
            Log::Warn("{} has a non-finite point; it collides with nothing", Describe("EdgeCollider2D"));
            return;
        }
    float r = edgeRadius;
    if (!std::isfinite(r) || r < 0.0f) {
        Log::Warn("{} has edgeRadius {}; using 0", Describe("EdgeCollider2D"), edgeRadius);
        r = 0.0f;
    }
    const size_t before = out.size();
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        // Coincident neighbours would give an edge with no direction; the rest of the chain still
        // builds.
        if (Distance(points[i], points[i + 1]) <= 1e-6f) continue;
        ColliderPiece p;
        p.kind = ColliderPiece::Kind::Edge;
        p.count = 2;
        p.radius = r;
        p.vertices[0] = points[i] + offset;
        p.vertices[1] = points[i + 1] + offset;
        out.push_back(p);
    }
    if (out.size() == before)
        Log::Warn("{} needs at least 2 distinct points; it collides with nothing", Describe("EdgeCollider2D"));
}

void EdgeCollider2D::RegisterBindings(ComponentBindings<EdgeCollider2D>& b) {
    b.Inherit<Collider2D>().Field<&EdgeCollider2D::points>("points").Field<&EdgeCollider2D::edgeRadius>("edgeRadius");
}

} // namespace figura::engine
