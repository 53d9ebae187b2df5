#pragma once

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/IRenderBackend.h"

namespace figura::engine {

class Scene;

/// Orthographic 2D camera. Its object's position is the view centre (rotation and scale are ignored);
/// orthographicSize is half the view height in world units; the width follows the screen aspect.
/// Screen points are pixels, y down, origin top-left.
class Camera : public Component {
public:
    /// Half the view height, world units.
    float orthographicSize = 5.0f;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};

    /// The camera drawing the scene: the first active camera on an object tagged "MainCamera", else the
    /// first active camera; null when there is none.
    static Camera* Main(const Scene& scene);

    /// Output size from the scene's RenderDevice, or 540x960 when there is none.
    [[nodiscard]] PixelSize ScreenSize() const;
    /// Width over height of the screen.
    [[nodiscard]] float Aspect() const;

    [[nodiscard]] Vec2 ScreenToWorldPoint(Vec2 screenPixels) const {
        return ScreenToWorldPoint(screenPixels, ScreenSize());
    }
    [[nodiscard]] Vec2 WorldToScreenPoint(Vec2 world) const { return WorldToScreenPoint(world, ScreenSize()); }
    [[nodiscard]] Vec2 ScreenToWorldPoint(Vec2 screenPixels, PixelSize screen) const;
    [[nodiscard]] Vec2 WorldToScreenPoint(Vec2 world, PixelSize screen) const;
    /// World to screen-pixel matrix for a screen of this size.
    [[nodiscard]] Mat23 WorldToScreenMatrix(PixelSize screen) const;
    /// The visible world box (x, y bottom-left).
    [[nodiscard]] Rect WorldBounds(PixelSize screen) const;

    static void RegisterBindings(ComponentBindings<Camera>& b);
};

} // namespace figura::engine
