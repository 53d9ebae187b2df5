#include "engine/render/Display.h"

#include "RenderFixture.h"
#include "engine/core/Log.h"
#include "engine/render/SdlWindowBackend.h"

#include <cstdlib>
#include <filesystem>

namespace figura::engine::test {
namespace {

namespace fs = std::filesystem;

// a few overlapping sprites, a faded one, a flipped one and a screen-space panel
void BuildShowcase(RenderScene& rs) {
    rs.camera->backgroundColor = {0.15f, 0.25f, 0.4f, 1.0f};
    rs.AddSprite(SolidTexture(300, 300, {240, 200, 60, 255}), {-1.0f, 1.0f}, {{SortingLayer::BACKGROUND}, 0});
    rs.AddSprite(SolidTexture(200, 120, {200, 40, 40, 255}), {0.5f, 0.5f}, {{SortingLayer::CHARACTERS}, 1});
    rs.AddSprite(SolidTexture(120, 200, {40, 160, 80, 255}), {0.0f, 0.0f}, {{SortingLayer::CHARACTERS}, 2},
                 {1, 1, 1, 0.6f});
    auto& flipped = rs.AddSprite(SolidTexture(100, 100, {255, 255, 255, 255}), {1.0f, -2.0f}, {}, {0.3f, 0.3f, 1, 1});
    flipped.flipX = true;
    rs.scene.Tick(1.0f / 60.0f);
    const Color panel{1.0f, 1.0f, 1.0f, 0.5f};
    const std::array<Vertex, 4> quad{Vertex{{40, 800}, panel, {0, 0}}, Vertex{{500, 800}, panel, {1, 0}},
                                     Vertex{{500, 920}, panel, {1, 1}}, Vertex{{40, 920}, panel, {0, 1}}};
    rs.device->SubmitScreen(nullptr, quad, Sprite::QUAD_INDICES, 0);
    rs.scene.Render();
}

TEST(Display, HeadlessOpensWithoutAWindow) {
    DisplayDesc desc;
    desc.headless = true;
    desc.width = 120;
    desc.height = 200;
    auto display = Display::Open(desc);
    ASSERT_TRUE(display);
    EXPECT_TRUE(display->IsHeadless());
    EXPECT_EQ(display->Backend()->OutputSize(), (PixelSize{120, 200}));
    std::vector<PlatformEvent> events;
    EXPECT_TRUE(display->PollEvents(events));
    EXPECT_TRUE(events.empty());
}

// The window backend (dummy driver in CI, a real X window under xvfb-run) must show what the headless
// backend shows. FIGURA_SCREENSHOT_DIR keeps both pictures for a person to look at.
TEST(Display, WindowFrameMatchesTheHeadlessFrame) {
    DisplayDesc desc;
    desc.vsync = false;
    auto display = Display::Open(desc);
    if (!display) GTEST_SKIP() << "no video driver here";
    const PixelSize windowSize = display->Backend()->OutputSize();
    if (windowSize != (PixelSize{540, 960})) GTEST_SKIP() << "window is not 540x960 (scaled display)";

    const char* keep = std::getenv("FIGURA_SCREENSHOT_DIR");
    const fs::path dir = keep ? fs::path(keep) : fs::path(FIGURA_BINARY_DIR) / "test_output";
    fs::create_directories(dir);

    RenderScene windowed(display->Backend());
    BuildShowcase(windowed);
    ASSERT_TRUE(windowed.device->SaveScreenshot(dir / "showcase_window.png"));
    RenderScene headless(540, 960);
    BuildShowcase(headless);
    ASSERT_TRUE(headless.device->SaveScreenshot(dir / "showcase_headless.png"));

    auto a = Texture::LoadFile(dir / "showcase_window.png");
    auto b = Texture::LoadFile(dir / "showcase_headless.png");
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->Width(), b->Width());
    ASSERT_EQ(a->Height(), b->Height());
    // GPU rasterisers may round edges and blends differently: allow a small channel error and a thin
    // seam of edge pixels
    const auto pa = a->Pixels(), pb = b->Pixels();
    size_t off = 0;
    int worst = 0;
    for (size_t i = 0; i < pa.size(); i += 4) {
        int d = 0;
        for (size_t k = 0; k < 3; ++k) d = std::max(d, std::abs(int(pa[i + k]) - int(pb[i + k])));
        worst = std::max(worst, d);
        if (d > 6) ++off;
    }
    const size_t pixels = pa.size() / 4;
    EXPECT_LE(off, pixels / 200) << "pixels off by more than 6: " << off << " of " << pixels << "; worst " << worst
                                 << " (" << display->Backend()->Name() << ")";
    Log::Info("window ({}) vs headless: {} of {} pixels differ by more than 6, worst channel error {}",
              display->Backend()->Name(), off, pixels, worst);
}

} // namespace
} // namespace figura::engine::test

namespace figura::engine::test {
namespace {

TEST(Display, LetterboxKeepsTheFrameWithinItsAspectsCentred) {
    struct Case {
        PixelSize full;
        FrameRect frame;
    };
    const Case cases[] = {
        {{540, 960}, {0, 0, 540, 960}},      // in range: fills the window
        {{1920, 1080}, {555, 0, 810, 1080}}, // landscape: bars at the sides, a 3:4 frame
        {{400, 1400}, {0, 233, 400, 933}},   // taller than 9:21: bars above and below
        {{0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LetterboxFrame(c.full, 9.0f / 21.0f, 0.75f), c.frame) << c.full.width << "x" << c.full.height;
    }
    EXPECT_EQ(LetterboxFrame({1920, 1080}, 0.0f, 0.0f), (FrameRect{0, 0, 1920, 1080})); // no limits
}

} // namespace
} // namespace figura::engine::test
