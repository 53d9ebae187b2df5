#pragma once

#include "engine/core/Math.h"

#include <array>
#include <cstdint>
#include <vector>

namespace figura::engine {

/// One convex piece of a collider in its object's local space (offset applied).
struct ColliderPiece {
    enum class Kind : uint8_t { Circle, Polygon, Edge };
    /// Most vertices a polygon piece may have (Box2D's limit).
    static constexpr int MAX_VERTICES = 8;

    Kind kind = Kind::Polygon;
    uint8_t count = 0;   ///< polygon: 3..8 counter-clockwise vertices; edge: 2; circle: 1 (centre)
    float radius = 0.0f; ///< circle radius, or edge thickness (0 = a thin line)
    std::array<Vec2, MAX_VERTICES> vertices{};
};

/// The local shape of a collider; empty when its configuration is unusable.
using ColliderGeometry = std::vector<ColliderPiece>;

} // namespace figura::engine

#include <cstring>

namespace figura::engine {

/// Bit-exact comparison, so a NaN setting counts as unchanged and is reported once, not every step.
// an empty path's data() may be null, which memcmp must never see, even for zero bytes
[[nodiscard]] inline bool SameBits(const void* a, const void* b, std::size_t n) {
    return n == 0 || std::memcmp(a, b, n) == 0;
}
[[nodiscard]] inline bool SameBits(Vec2 a, Vec2 b) { return SameBits(&a, &b, sizeof(Vec2)); }
[[nodiscard]] inline bool SameBits(float a, float b) { return SameBits(&a, &b, sizeof(float)); }

} // namespace figura::engine
