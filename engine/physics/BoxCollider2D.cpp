/*
 * Turns a box's size and offset into a single four-vertex polygon whenever Collider2D asks for a
 * rebuild.
 */
#include "engine/physics/BoxCollider2D.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Log.h"

namespace figura::engine {

void BoxCollider2D::Build(ColliderGeometry& out) const {
    // Stored before the check, so a rejected size counts as built and isn't warned about on every
    // query.
    builtSize = size;
    if (!IsFinite(size) || size.x <= 0.0f || size.y <= 0.0f) {
        Log::Warn("{} has size ({}, {}); it needs a positive size, so it collides with nothing",
                  Describe("BoxCollider2D"), size.x, size.y);
        return;
    }
    const Vec2 h = size * 0.5f;
    ColliderPiece p;
    p.kind = ColliderPiece::Kind::Polygon;
    p.count = 4;
    // Size (2, 1) with no offset gives corners counter-clockwise from (-1, -0.5).
    p.vertices[0] = offset + Vec2{-h.x, -h.y};
    p.vertices[1] = offset + Vec2{h.x, -h.y};
    p.vertices[2] = offset + Vec2{h.x, h.y};
    p.vertices[3] = offset + Vec2{-h.x, h.y};
    out.push_back(p);
}

void BoxCollider2D::RegisterBindings(ComponentBindings<BoxCollider2D>& b) {
    b.Inherit<Collider2D>().Field<&BoxCollider2D::size>("size");
}

} // namespace figura::engine
