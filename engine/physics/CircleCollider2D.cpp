/*
 * Turns a radius and offset into a single circle piece whenever Collider2D asks for a rebuild.
 */
#include "engine/physics/CircleCollider2D.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Log.h"

#include <cmath>

namespace figura::engine {

void CircleCollider2D::Build(ColliderGeometry& out) const {
    // Stored even when the radius is rejected below; otherwise ConfigChanged would stay true and
    // each query would rebuild and warn again.
    builtRadius = radius;
    if (!std::isfinite(radius) || radius <= 0.0f) {
        Log::Warn("{} has radius {}; it needs a positive radius, so it collides with nothing",
                  Describe("CircleCollider2D"), radius);
        return;
    }
    ColliderPiece p;
    p.kind = ColliderPiece::Kind::Circle;
    p.count = 1;
    p.radius = radius;
    p.vertices[0] = offset;
    out.push_back(p);
}

void CircleCollider2D::RegisterBindings(ComponentBindings<CircleCollider2D>& b) {
    b.Inherit<Collider2D>().Field<&CircleCollider2D::radius>("radius");
}

} // namespace figura::engine
