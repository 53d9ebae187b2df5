// One headless frame at 540x960 on SDL's software renderer: 400 sprites from one atlas image spread over
// the screen on three sorting layers (a quarter of them half transparent), plus 60 UI-sized quads
// (80x40 px) in screen space. Arguments: rotated sprites (0/1), sprite edge in screen pixels.
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace figura::engine;

std::shared_ptr<Texture> MakeAtlasImage() {
    constexpr int SIZE = 256;
    std::vector<uint8_t> px(SIZE * SIZE * 4);
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            uint8_t* p = px.data() + (y * SIZE + x) * 4;
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 128;
            p[3] = ((x / 8 + y / 8) % 5 == 0) ? 0 : 255; // some transparent texels, as in character art
        }
    return Texture::FromPixels(SIZE, SIZE, px, "bench-atlas");
}

class UiQuads : public Component, public Drawable {
public:
    void Draw(RenderDevice& device) override {
        for (int i = 0; i < 60; ++i) {
            const float x = static_cast<float>((i % 6) * 88 + 6), y = static_cast<float>((i / 6) * 94 + 6);
            const Color c{1.0f, 1.0f, 1.0f, 0.85f};
            const std::array<Vertex, 4> q{Vertex{{x, y}, c, {0, 0}}, Vertex{{x + 80, y}, c, {0.25f, 0}},
                                          Vertex{{x + 80, y + 40}, c, {0.25f, 0.25f}},
                                          Vertex{{x, y + 40}, c, {0, 0.25f}}};
            device.SubmitScreen(texture, q, Sprite::QUAD_INDICES, i % 3);
        }
    }
    std::shared_ptr<const Texture> texture;
};

// The scene: `rotated` turns each sprite by its own angle; `edge` is a sprite's edge in screen pixels.
struct SpriteScene {
    SpriteScene(bool rotated, int edge) {
        device = &scene.AddSystem<RenderDevice>(std::make_shared<HeadlessBackend>(540, 960));
        GameObject& cam = scene.CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        cam.AddComponent<Camera>();
        auto image = MakeAtlasImage();
        std::vector<std::shared_ptr<Sprite>> sprites;
        for (int i = 0; i < 8; ++i) {
            TextureRegion r;
            r.texture = image;
            r.rect = {static_cast<float>((i % 4) * 64), static_cast<float>((i / 4) * 64), 64, 64};
            // the camera shows 96 px per unit
            sprites.push_back(Sprite::FromRegion(r, 64.0f * 96.0f / static_cast<float>(edge)));
        }
        for (int i = 0; i < 400; ++i) {
            GameObject& o = scene.CreateObject("s");
            o.transform.SetPosition(
                {-2.5f + static_cast<float>(i % 20) * 0.26f, -4.7f + static_cast<float>(i / 20) * 0.49f});
            if (rotated) o.transform.SetLocalRotation(static_cast<float>(i * 7 % 360));
            auto& sr = o.AddComponent<SpriteRenderer>();
            sr.sprite = sprites[static_cast<size_t>(i) % sprites.size()];
            sr.sortingLayer = SortingLayer{i % 3};
            sr.sortingOrder = i % 7;
            sr.color = {1.0f, 1.0f, 1.0f, i % 4 == 0 ? 0.5f : 1.0f};
        }
        GameObject& ui = scene.CreateObject("ui");
        ui.AddComponent<UiQuads>().texture = image;
        scene.Tick(1.0f / 60.0f);
    }
    Scene scene;
    RenderDevice* device = nullptr;
};

void BM_RenderFrame400Sprites60Quads(benchmark::State& state) {
    SpriteScene s(state.range(0) != 0, static_cast<int>(state.range(1)));
    for (auto _ : state) {
        s.scene.Render();
        benchmark::ClobberMemory();
    }
    state.counters["drawCalls"] = s.device->LastStats().drawCalls;
    state.counters["items"] = s.device->LastStats().worldItems + s.device->LastStats().screenItems;
}
BENCHMARK(BM_RenderFrame400Sprites60Quads)
    ->Args({0, 32})
    ->Args({0, 64})
    ->Args({1, 32})
    ->Args({0, 16})
    ->Unit(benchmark::kMillisecond);

// The two frames of 32 px sprites, turned and not, drawn in turn in one run so that both meet the same
// machine: counters give each frame's mean and their ratio.
void BM_RotatedAgainstUnrotatedSprites(benchmark::State& state) {
    SpriteScene rotated(true, 32), upright(false, 32);
    using Clock = std::chrono::steady_clock;
    Clock::duration turned{}, straight{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        rotated.scene.Render();
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        upright.scene.Render();
        benchmark::ClobberMemory();
        turned += t1 - t0;
        straight += Clock::now() - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["rotatedMs"] = std::chrono::duration<double, std::milli>(turned).count() / n;
    state.counters["unrotatedMs"] = std::chrono::duration<double, std::milli>(straight).count() / n;
    state.counters["ratio"] =
        std::chrono::duration<double>(turned).count() / std::chrono::duration<double>(straight).count();
}
BENCHMARK(BM_RotatedAgainstUnrotatedSprites)->Unit(benchmark::kMillisecond);

} // namespace
