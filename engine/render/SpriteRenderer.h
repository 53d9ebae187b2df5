#pragma once

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Component.h"
#include "engine/render/Drawable.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/Sprite.h"

#include <memory>

namespace figura::engine {

/// Draws a sprite at its object's transform in world space. Null sprite draws nothing.
class SpriteRenderer : public Component, public Drawable {
public:
    std::shared_ptr<const Sprite> sprite; ///< may be null
    Color color{1.0f, 1.0f, 1.0f, 1.0f};  ///< tint, alpha included
    bool flipX = false;
    bool flipY = false;
    SortingLayer sortingLayer;
    int sortingOrder = 0;

    [[nodiscard]] float Alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = Clamp01(a); }
    [[nodiscard]] Color GetColor() const { return color; }
    void SetColor(Color c) { color = c; }
    /// World-space box of the drawn quad (axis-aligned around the transformed corners).
    [[nodiscard]] Rect WorldBounds() const;

    void Draw(RenderDevice& device) override;
    static void RegisterBindings(ComponentBindings<SpriteRenderer>& b);
};

} // namespace figura::engine
