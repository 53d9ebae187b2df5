#pragma once

#include "engine/physics/ColliderGeometry.h"

#include <string>
#include <vector>

namespace figura::engine {

/// Splits a simple outline (convex or concave, either winding) into convex polygon pieces of at most
/// ColliderPiece::MAX_VERTICES vertices: ear clipping, then merging neighbours while they stay convex.
class ConvexSplitter {
public:
    /// Appends the pieces of `outline` to `out`. On bad input returns false, appends nothing and sets `why`
    /// (fewer than 3 distinct points, no area, crossing edges, non-finite points).
    static bool Split(const std::vector<Vec2>& outline, ColliderGeometry& out, std::string& why);

    /// The outline without repeated and collinear points, counter-clockwise; empty when degenerate.
    static std::vector<Vec2> Clean(const std::vector<Vec2>& outline);
    [[nodiscard]] static bool IsSimple(const std::vector<Vec2>& ring);
    [[nodiscard]] static float SignedArea(const std::vector<Vec2>& ring);
};

} // namespace figura::engine
