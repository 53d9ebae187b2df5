#pragma once

#include "engine/physics/Collider2D.h"

#include <vector>

namespace figura::engine {

/// One or more closed outlines, each a solid shape of its own (no holes). Concave outlines are split into
/// convex pieces once, when the paths change. A bad path (fewer than 3 distinct points, collinear, crossing
/// itself) is skipped with one log line; the others still collide.
class PolygonCollider2D : public Collider2D {
public:
    /// Local points of each outline, either winding.
    std::vector<std::vector<Vec2>> paths;

    /// Replaces (or appends) path `index`.
    void SetPath(size_t index, std::vector<Vec2> points);
    /// Convex pieces the outlines were split into (for tests and tools).
    [[nodiscard]] size_t PieceCount() const { return Geometry().size(); }

    static void RegisterBindings(ComponentBindings<PolygonCollider2D>& b);

protected:
    [[nodiscard]] bool ConfigChanged() const override;
    void Build(ColliderGeometry& out) const override;

private:
    mutable std::vector<std::vector<Vec2>> builtPaths;
};

} // namespace figura::engine
