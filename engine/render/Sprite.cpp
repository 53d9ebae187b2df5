/*
 * Makes sprites from a whole texture or a region of one and turns them into textured quads; both
 * factories end in FromRegion, and Quad takes its corners from LocalBounds.
 */
#include "engine/render/Sprite.h"

#include <algorithm>

namespace figura::engine {

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<const Texture> texture, Vec2 pivot, float pixelsPerUnit) {
    TextureRegion r;
    // Must read the size before the move below empties `texture`.
    if (texture) r.rect = {0.0f, 0.0f, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
    r.texture = std::move(texture);
    r.pivot = pivot;
    return FromRegion(std::move(r), pixelsPerUnit);
}

std::shared_ptr<Sprite> Sprite::FromRegion(TextureRegion region, float pixelsPerUnit) {
    auto s = std::make_shared<Sprite>();
    s->name = region.texture ? region.texture->Name() : std::string();
    s->region = std::move(region);
    // Zero, negative and NaN scales all fail this test and get the default.
    s->pixelsPerUnit = pixelsPerUnit > 0.0f ? pixelsPerUnit : DEFAULT_PIXELS_PER_UNIT;
    return s;
}

Rect Sprite::LocalBounds() const {
    const Vec2 size = WorldSize();
    // The pivot is a fraction of the size: pivot (0.5, 0.5) with size 2 x 1 gives {-1, -0.5, 2,
    // 1}.
    return {-region.pivot.x * size.x, -region.pivot.y * size.y, size.x, size.y};
}

std::array<Vertex, 4> Sprite::Quad(const Mat23& toWorld, Color tint, bool flipX, bool flipY) const {
    const Rect b = LocalBounds();
    float u0 = 0.0f, u1 = 1.0f, v0 = 0.0f, v1 = 1.0f; // v0 top, v1 bottom
    if (region.texture) {
        const float tw = static_cast<float>(region.texture->Width());
        const float th = static_cast<float>(region.texture->Height());
        // Texels to 0..1: x 32, w 16 in a 64-wide texture gives 0.5 to 0.75.
        u0 = region.rect.x / tw;
        u1 = (region.rect.x + region.rect.w) / tw;
        v0 = region.rect.y / th;
        v1 = (region.rect.y + region.rect.h) / th;
    }
    // Flips swap only texture coordinates, so the corners stay put even with an off-centre pivot.
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    return {{
        {toWorld.Apply({b.x, b.y}), tint, {u0, v1}},
        {toWorld.Apply({b.x + b.w, b.y}), tint, {u1, v1}},
        {toWorld.Apply({b.x + b.w, b.y + b.h}), tint, {u1, v0}},
        {toWorld.Apply({b.x, b.y + b.h}), tint, {u0, v0}},
    }};
}

} // namespace figura::engine
