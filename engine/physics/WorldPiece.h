#pragma once

#include "engine/core/Math.h"
#include "engine/physics/ColliderGeometry.h"

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_polygon_shape.h>

#include <vector>

namespace figura::engine {

/// The transform every baked piece is tested under.
const b2Transform& IdentityTransform();

/// A collider piece baked into world space as a Box2D shape (identity transform); module-internal.
struct WorldPiece {
    ColliderPiece::Kind kind = ColliderPiece::Kind::Polygon;
    b2AABB aabb{};
    b2PolygonShape polygon;
    b2CircleShape circle;
    b2EdgeShape edge;

    [[nodiscard]] const b2Shape& Shape() const {
        switch (kind) {
        case ColliderPiece::Kind::Circle: return circle;
        case ColliderPiece::Kind::Edge: return edge;
        default: return polygon;
        }
    }

    /// Bakes `local` through `m` into `out` (resized, reused). Pieces that collapse (zero scale) are dropped.
    /// Returns false when a baked value is not finite; `bounds` is the union of the piece bounds.
    static bool Bake(const ColliderGeometry& local, const Mat23& m, std::vector<WorldPiece>& out, b2AABB& bounds);
    [[nodiscard]] bool Contains(b2Vec2 p) const;
    [[nodiscard]] static bool Overlap(const WorldPiece& a, const WorldPiece& b);
};

} // namespace figura::engine
