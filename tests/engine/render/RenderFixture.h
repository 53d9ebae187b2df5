/*
 * Shared scene, probes and colour comparison for the render tests. A RenderScene owns a scene with
 * a render device and an awake main camera; AddSprite fills it, Frame() draws it and copies the
 * result into `pixels`, and At or AtWorld read from that copy. The probes therefore show the last
 * read-back, not later changes to the scene.
 */
#pragma once

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

namespace figura::engine::test {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

/// A solid-colour texture, sampled nearest so probes see exact colours.
inline std::shared_ptr<Texture> SolidTexture(int w, int h, std::array<uint8_t, 4> c) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4)
        for (size_t k = 0; k < 4; ++k) px[i + k] = c[k];
    auto t = Texture::FromPixels(w, h, px, "solid");
    t->nearestFilter = true;
    return t;
}

/// A headless scene of the given size with a main camera (size 5 at the origin) and a black clear colour.
class RenderScene {
public:
    explicit RenderScene(int w = 540, int h = 960) : RenderScene(std::make_shared<HeadlessBackend>(w, h)) {}
    explicit RenderScene(std::shared_ptr<IRenderBackend> backend) {
        device = &scene.AddSystem<RenderDevice>(std::move(backend));
        GameObject& camObj = scene.CreateObject("Main Camera");
        camObj.SetTag("MainCamera");
        camera = &camObj.AddComponent<Camera>();
        camera->backgroundColor = {0.0f, 0.0f, 0.0f, 1.0f};
        // Camera::Main finds only awake cameras, so this must happen before a frame is drawn.
        scene.Awaken(camObj);
    }

    SpriteRenderer& AddSprite(std::shared_ptr<const Texture> tex, Vec2 pos, SortKey key = {},
                              Color tint = {1, 1, 1, 1}) {
        GameObject& o = scene.CreateObject("sprite");
        o.transform.SetPosition(pos);
        auto& r = o.AddComponent<SpriteRenderer>();
        r.sprite = Sprite::FromTexture(std::move(tex));
        r.sortingLayer = key.layer;
        r.sortingOrder = key.order;
        r.color = tint;
        // The sprite, sort key and tint are in place before the object wakes. The returned
        // reference lets a test change them between frames.
        scene.Awaken(o);
        return r;
    }

    // ASSERT_TRUE leaves only this method when it fails; the calling test is marked failed but
    // runs on.
    void Frame() {
        scene.Tick(1.0f / 60.0f);
        scene.Render();
        ASSERT_TRUE(device->ReadFrame(pixels, size));
    }

    // Rows run from the top, four bytes per pixel. The point must lie inside the last frame read,
    // as the index is used directly.
    [[nodiscard]] Rgba At(int x, int y) const {
        const uint8_t* p = pixels.data() + (static_cast<size_t>(y) * size.width + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    [[nodiscard]] Rgba AtWorld(Vec2 w) const {
        const Vec2 s = camera->WorldToScreenPoint(w);
        return At(static_cast<int>(s.x), static_cast<int>(s.y));
    }

    Scene scene;
    RenderDevice* device = nullptr;
    Camera* camera = nullptr;
    std::vector<uint8_t> pixels;
    PixelSize size;
};

// Alpha is not compared, so expected colours may leave it out.
inline bool Near(Rgba got, Rgba want, int tol = 2) {
    return std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol && std::abs(got.b - want.b) <= tol;
}

} // namespace figura::engine::test
