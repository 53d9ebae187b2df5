/*
 * Draws one sprite at its object's transform and reports the box that it covers in the world. Both
 * jobs take their corners from Sprite::Quad.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/render/RenderDevice.h"
#include "engine/render/RenderFieldCodecs.h"

#include <algorithm>

namespace figura::engine {

Rect SpriteRenderer::WorldBounds() const {
    // Without a sprite the box is the object's position with zero width and height.
    if (!sprite) return {GetTransform().Position().x, GetTransform().Position().y, 0.0f, 0.0f};
    const auto q = sprite->Quad(GetTransform().LocalToWorld(), color);
    // Seeding from a real corner, not from zero, keeps the origin out of the box.
    float x0 = q[0].position.x, x1 = x0, y0 = q[0].position.y, y1 = y0;
    for (const Vertex& v : q) {
        x0 = std::min(x0, v.position.x);
        x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y);
        y1 = std::max(y1, v.position.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void SpriteRenderer::Draw(RenderDevice& device) {
    // A fully transparent tint submits nothing, so hidden sprites cost no quad.
    if (!sprite || color.a <= 0.0f) return;
    const auto quad = sprite->Quad(GetTransform().LocalToWorld(), color, flipX, flipY);
    device.SubmitWorld(sprite->GetTexture(), quad, Sprite::QUAD_INDICES, {sortingLayer, sortingOrder});
}

void SpriteRenderer::RegisterBindings(ComponentBindings<SpriteRenderer>& b) {
    b.Field<&SpriteRenderer::sprite>("sprite")
        .Field<&SpriteRenderer::color>("color")
        .Field<&SpriteRenderer::flipX>("flipX")
        .Field<&SpriteRenderer::flipY>("flipY")
        .Field<&SpriteRenderer::sortingLayer>("sortingLayer")
        .Field<&SpriteRenderer::sortingOrder>("sortingOrder")
        .Operation<&SpriteRenderer::SetAlpha>("SetAlpha");
}

} // namespace figura::engine
