#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/ColliderGeometry.h"

#include <cstdint>
#include <string>

namespace figura::engine {

class PhysicsWorld;
template <class T> class ComponentBindings;

/// Base of the 2D colliders. A collider follows its object's world transform (position, rotation, scale),
/// layer and tag, and takes part in the scene's PhysicsWorld while it is enabled on an active object.
/// Changing a field in code takes effect at the next fixed step (or the next query).
class Collider2D : public Component {
public:
    /// Reports overlaps through OnTriggerEnter2D / Stay2D / Exit2D instead of being solid.
    bool isTrigger = false;
    /// Local offset of the shape from the object's origin, before the object's transform.
    Vec2 offset{};

    ~Collider2D() override;

    /// World-space axis-aligned bounds of the shape now (empty rect at the object when the shape is unusable).
    [[nodiscard]] Rect Bounds() const;
    /// Whether the world point lies inside (or on) the shape.
    [[nodiscard]] bool OverlapPoint(Vec2 point) const;
    /// The local pieces, rebuilt when the configuration changed since the last call.
    [[nodiscard]] const ColliderGeometry& Geometry() const;
    /// Counts geometry rebuilds; lets the world tell a reshaped collider from an unchanged one.
    [[nodiscard]] uint64_t GeometryVersion() const;

    void OnEnable() override;
    void OnDisable() override;

    static void RegisterBindings(ComponentBindings<Collider2D>& b);

protected:
    /// Whether the configuration differs from the one the geometry was built from.
    [[nodiscard]] virtual bool ConfigChanged() const = 0;
    /// Builds local pieces (offset applied) and remembers the configuration; logs one line on bad input.
    virtual void Build(ColliderGeometry& out) const = 0;
    /// "BoxCollider2D on "Root/Char"" for log lines.
    [[nodiscard]] std::string Describe(const char* type) const;

private:
    friend class PhysicsWorld;
    mutable ColliderGeometry geometry;
    mutable uint64_t geometryVersion = 0;
    mutable Vec2 builtOffset{};
    PhysicsWorld* world = nullptr; ///< set while registered
    uint32_t slot = 0;             ///< index in the world's collider table while registered
    uint32_t slotGeneration = 0;
};

} // namespace figura::engine
