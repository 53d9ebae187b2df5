#pragma once

#include "engine/physics/Collider2D.h"

namespace figura::engine {

/// An axis-aligned box in the object's local space (rotated and scaled with the object).
class BoxCollider2D : public Collider2D {
public:
    /// Width and height in local units; both must be positive.
    Vec2 size{1.0f, 1.0f};

    static void RegisterBindings(ComponentBindings<BoxCollider2D>& b);

protected:
    [[nodiscard]] bool ConfigChanged() const override { return !SameBits(size, builtSize); }
    void Build(ColliderGeometry& out) const override;

private:
    mutable Vec2 builtSize{};
};

} // namespace figura::engine
