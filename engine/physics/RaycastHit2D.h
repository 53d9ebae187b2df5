#pragma once

#include "engine/core/Math.h"

namespace figura::engine {

class Collider2D;

/// One hit of a ray cast or point query. `collider` is valid until the end of the frame (make a
/// ComponentRef to keep it longer); null means no hit.
struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vec2 point{};       ///< world point of the hit (the origin for point queries and rays starting inside)
    Vec2 normal{};      ///< surface normal at the hit; minus the direction for rays starting inside; zero for points
    float distance = 0; ///< world units from the origin along the ray
    float fraction = 0; ///< distance divided by the cast distance (0 for point queries)

    explicit operator bool() const { return collider != nullptr; }
};

} // namespace figura::engine
