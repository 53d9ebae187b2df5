/*
 * Caches a collider's local shape and connects the collider to the scene's PhysicsWorld. Bounds,
 * OverlapPoint and GeometryVersion all go through Geometry, which calls the derived class's Build
 * only after the offset or configuration has changed. OnDisable and the destructor reach the world
 * only while `world` is set.
 */
#include "engine/physics/Collider2D.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/WorldPiece.h"

namespace figura::engine {

Collider2D::~Collider2D() {
    if (world) world->Forget(*this);
}

const ColliderGeometry& Collider2D::Geometry() const {
    // Version 0 means never built, so the first call builds even if all fields still match their
    // built copies.
    if (geometryVersion == 0 || !SameBits(offset, builtOffset) || ConfigChanged()) {
        geometry.clear();
        builtOffset = offset;
        if (!IsFinite(offset)) Log::Warn("{} has a non-finite offset; it collides with nothing", Describe("collider"));
        Build(geometry);
        // Build runs even with a bad offset so that the derived class records its configuration;
        // its pieces are then discarded.
        if (!IsFinite(offset)) geometry.clear();
        ++geometryVersion;
    }
    return geometry;
}

uint64_t Collider2D::GeometryVersion() const {
    (void)Geometry();
    // Read after the refresh above, so the number already reflects any pending field change.
    return geometryVersion;
}

Rect Collider2D::Bounds() const {
    std::vector<WorldPiece> pieces;
    b2AABB box;
    // Uses the transform as it is now, so the result doesn't depend on registration or a physics
    // step.
    WorldPiece::Bake(Geometry(), GetTransform().LocalToWorld(), pieces, box);
    return {box.lowerBound.x, box.lowerBound.y, box.upperBound.x - box.lowerBound.x,
            box.upperBound.y - box.lowerBound.y};
}

bool Collider2D::OverlapPoint(Vec2 point) const {
    std::vector<WorldPiece> pieces;
    b2AABB box;
    WorldPiece::Bake(Geometry(), GetTransform().LocalToWorld(), pieces, box);
    for (const WorldPiece& p : pieces)
        if (p.Contains({point.x, point.y})) return true;
    return false;
}

void Collider2D::OnEnable() {
    PhysicsWorld* w = GetScene().GetSystem<PhysicsWorld>();
    if (!w) {
        Log::Warn("{}: the scene has no PhysicsWorld; the collider is inert", Describe("collider"));
        return;
    }
    w->Register(*this);
}

void Collider2D::OnDisable() {
    if (world) world->Unregister(*this);
}

std::string Collider2D::Describe(const char* type) const { return fmt::format("{} on \"{}\"", type, Owner().Path()); }

void Collider2D::RegisterBindings(ComponentBindings<Collider2D>& b) {
    b.Field<&Collider2D::isTrigger>("isTrigger").Field<&Collider2D::offset>("offset");
}

} // namespace figura::engine
