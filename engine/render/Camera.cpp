/*
 * Maps between world units and screen pixels for a 2D view and picks the camera that draws a
 * scene. WorldToScreenMatrix holds the whole mapping; the point conversions and WorldBounds go
 * through it or its inverse, so a change there reaches them all.
 */
#include "engine/render/Camera.h"

#include "engine/core/Scene.h"
#include "engine/render/RenderDevice.h"

#include <algorithm>

namespace figura::engine {

namespace {
constexpr PixelSize DEFAULT_SCREEN{540, 960};

// Replaces both sides if either is zero or negative, which keeps Aspect from dividing by zero and
// the matrix invertible.
PixelSize Sane(PixelSize s) { return s.width > 0 && s.height > 0 ? s : DEFAULT_SCREEN; }
} // namespace

Camera* Camera::Main(const Scene& scene) {
    Camera* first = nullptr;
    for (Component* c : scene.AllComponents()) {
        auto* cam = dynamic_cast<Camera*>(c);
        if (!cam || !cam->IsActiveAndEnabled()) continue;
        // A tagged camera wins at once, even after an untagged one was remembered in `first`.
        if (cam->Owner().CompareTag("MainCamera")) return cam;
        if (!first) first = cam;
    }
    return first;
}

PixelSize Camera::ScreenSize() const {
    if (auto* device = GetScene().GetSystem<RenderDevice>()) return Sane(device->ScreenSize());
    return DEFAULT_SCREEN;
}

float Camera::Aspect() const {
    const PixelSize s = ScreenSize();
    return static_cast<float>(s.width) / static_cast<float>(s.height);
}

Mat23 Camera::WorldToScreenMatrix(PixelSize screen) const {
    screen = Sane(screen);
    // Avoids division by zero below; a negative or NaN size also ends up at 1e-6.
    const float size = orthographicSize > 1e-6f ? orthographicSize : 1e-6f;
    const float pixelsPerUnit = static_cast<float>(screen.height) / (2.0f * size);
    const Vec2 c = GetTransform().Position();
    // x right, y flipped so world up is screen up; the view centre lands on the screen centre
    Mat23 m;
    // On a 540x960 screen with size 5, the scale is 960 / 10 = 96. A camera at (1, 2) gives tx =
    // 270 - 96 = 174 and ty = 480 + 192 = 672, so world (1, 2) lands on (270, 480).
    m.a = pixelsPerUnit;
    m.b = 0.0f;
    m.c = 0.0f;
    m.d = -pixelsPerUnit;
    m.tx = static_cast<float>(screen.width) * 0.5f - c.x * pixelsPerUnit;
    m.ty = static_cast<float>(screen.height) * 0.5f + c.y * pixelsPerUnit;
    return m;
}

Vec2 Camera::WorldToScreenPoint(Vec2 world, PixelSize screen) const { return WorldToScreenMatrix(screen).Apply(world); }

Vec2 Camera::ScreenToWorldPoint(Vec2 screenPixels, PixelSize screen) const {
    return WorldToScreenMatrix(screen).Inverse().Apply(screenPixels);
}

Rect Camera::WorldBounds(PixelSize screen) const {
    screen = Sane(screen);
    // Screen y grows downwards, so the bottom-left corner is at y = height.
    const Vec2 bl = ScreenToWorldPoint({0.0f, static_cast<float>(screen.height)}, screen);
    const Vec2 tr = ScreenToWorldPoint({static_cast<float>(screen.width), 0.0f}, screen);
    return {bl.x, bl.y, tr.x - bl.x, tr.y - bl.y};
}

void Camera::RegisterBindings(ComponentBindings<Camera>& b) {
    b.Field<&Camera::orthographicSize>("orthographicSize").Field<&Camera::backgroundColor>("backgroundColor");
}

} // namespace figura::engine
