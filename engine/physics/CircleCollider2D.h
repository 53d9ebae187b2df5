#pragma once

#include "engine/physics/Collider2D.h"

namespace figura::engine {

/// A circle; under a non-uniform scale its radius follows the larger axis.
class CircleCollider2D : public Collider2D {
public:
    /// Local units; must be positive.
    float radius = 0.5f;

    static void RegisterBindings(ComponentBindings<CircleCollider2D>& b);

protected:
    [[nodiscard]] bool ConfigChanged() const override { return !SameBits(radius, builtRadius); }
    void Build(ColliderGeometry& out) const override;

private:
    mutable float builtRadius = 0.0f;
};

} // namespace figura::engine
