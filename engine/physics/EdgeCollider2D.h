#pragma once

#include "engine/physics/Collider2D.h"

#include <vector>

namespace figura::engine {

/// An open polyline (a closed outline repeats its first point at the end). It holds no area: it touches
/// what crosses its segments, or comes within edgeRadius of them.
class EdgeCollider2D : public Collider2D {
public:
    /// Local points; at least 2 distinct.
    std::vector<Vec2> points{{-0.5f, 0.0f}, {0.5f, 0.0f}};
    /// Thickness around the segments, local units; 0 = thin line.
    float edgeRadius = 0.0f;

    static void RegisterBindings(ComponentBindings<EdgeCollider2D>& b);

protected:
    [[nodiscard]] bool ConfigChanged() const override;
    void Build(ColliderGeometry& out) const override;

private:
    mutable std::vector<Vec2> builtPoints;
    mutable float builtRadius = 0.0f;
};

} // namespace figura::engine
