#pragma once

#include "engine/core/Math.h"
#include "engine/render/TextureRegion.h"
#include "engine/render/Vertex.h"

#include <array>
#include <memory>
#include <string>

namespace figura::engine {

/// A drawable picture: a texture region, its pivot and its scale in pixels per world unit. Immutable once
/// loaded and shared as std::shared_ptr<const Sprite>.
/// Loaded through Assets: "Sprites/foo" (a PNG, pivot at the centre) or "Atlases/chars#head" (a region).
class Sprite {
public:
    static constexpr float DEFAULT_PIXELS_PER_UNIT = 100.0f;

    /// The whole texture as a sprite.
    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<const Texture> texture, Vec2 pivot = {0.5f, 0.5f},
                                               float pixelsPerUnit = DEFAULT_PIXELS_PER_UNIT);
    static std::shared_ptr<Sprite> FromRegion(TextureRegion region, float pixelsPerUnit = DEFAULT_PIXELS_PER_UNIT);

    TextureRegion region;
    float pixelsPerUnit = DEFAULT_PIXELS_PER_UNIT;
    std::string name;

    [[nodiscard]] const std::shared_ptr<const Texture>& GetTexture() const { return region.texture; }
    /// Size in world units.
    [[nodiscard]] Vec2 WorldSize() const { return {region.rect.w / pixelsPerUnit, region.rect.h / pixelsPerUnit}; }
    /// Local-space box (world units, relative to the pivot): x, y is the bottom-left corner.
    [[nodiscard]] Rect LocalBounds() const;
    [[nodiscard]] bool IsPlaceholder() const { return region.texture && region.texture->IsPlaceholder(); }
    /// The four corners of the quad (bottom-left, bottom-right, top-right, top-left) transformed by
    /// `toWorld`; index with QUAD_INDICES.
    [[nodiscard]] std::array<Vertex, 4> Quad(const Mat23& toWorld, Color tint, bool flipX = false,
                                             bool flipY = false) const;

    static constexpr std::array<uint32_t, 6> QUAD_INDICES{0, 1, 2, 0, 2, 3};
};

} // namespace figura::engine
