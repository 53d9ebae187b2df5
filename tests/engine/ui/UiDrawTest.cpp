#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"
#include "support/FrameTime.h"

#include <gtest/gtest.h>

#include <array>

namespace figura::engine {
namespace {

using figura::test::DT;

struct DrawFixture : ::testing::Test {
    Scene scene;
    RenderDevice& device = scene.AddSystem<RenderDevice>(std::make_shared<HeadlessBackend>(540, 960));
    EventSystem& events = scene.AddSystem<EventSystem>();
    GameObject& root = scene.CreateObject("Canvas");
    std::vector<uint8_t> frame;
    PixelSize size;

    DrawFixture() { root.AddComponent<Canvas>(); }
    template <class G> G& Element(const char* name, Vec2 centre, Vec2 units, GameObject* parent = nullptr) {
        GameObject& o = scene.CreateObject(name, parent ? parent : &root);
        auto& r = o.AddComponent<RectTransform>();
        r.anchoredPosition = centre;
        r.sizeDelta = units;
        return o.AddComponent<G>();
    }
    void Draw() {
        scene.Awaken(root);
        scene.Tick(DT);
        scene.Render();
        ASSERT_TRUE(device.ReadFrame(frame, size));
    }
    std::array<int, 4> Pixel(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(size.width) + static_cast<size_t>(x)) * 4;
        return {frame[i], frame[i + 1], frame[i + 2], frame[i + 3]};
    }
};

TEST_F(DrawFixture, ImagesDrawFlatSpriteSlicedFilledAndFaded) {
    // flat red box of 200x200 units = 100x100 px around the centre
    Element<Image>("Flat", {0.0f, 0.0f}, {200.0f, 200.0f}).color = {1.0f, 0.0f, 0.0f, 1.0f};
    // a 2x1 sprite: left green, right blue, on the upper part of the screen
    const std::array<uint8_t, 8> px{0, 255, 0, 255, 0, 0, 255, 255};
    auto tex = Texture::FromPixels(2, 1, px, "gb");
    tex->nearestFilter = true;
    auto& sprite = Element<Image>("Sprite", {0.0f, 600.0f}, {400.0f, 200.0f});
    sprite.sprite = Sprite::FromTexture(tex);
    // half-filled white bar, lower part of the screen, horizontal from the left
    auto& bar = Element<Image>("Bar", {0.0f, -600.0f}, {400.0f, 100.0f});
    bar.type = ImageType::Filled;
    bar.fillAmount = 0.5f;
    // nine-slice: 3x3 texture, corners red, edges green, centre blue; 1 px borders at 2 px per unit = 50 units
    std::array<uint8_t, 36> nine{};
    for (int i = 0; i < 9; ++i) {
        const bool corner = i == 0 || i == 2 || i == 6 || i == 8, centre = i == 4;
        nine[static_cast<size_t>(i) * 4 + (corner ? 0 : centre ? 2 : 1)] = 255;
        nine[static_cast<size_t>(i) * 4 + 3] = 255;
    }
    auto nineTex = Texture::FromPixels(3, 3, nine, "nine");
    nineTex->nearestFilter = true;
    TextureRegion region{nineTex, {0.0f, 0.0f, 3.0f, 3.0f}, {0.5f, 0.5f}, {1.0f, 1.0f, 1.0f, 1.0f}};
    auto& sliced = Element<Image>("Sliced", {0.0f, -300.0f}, {400.0f, 400.0f}); // x 170..370, y 530..730
    sliced.sprite = Sprite::FromRegion(region, 2.0f);
    sliced.type = ImageType::Sliced;
    // radial quarter from the bottom, clockwise: the bottom-left quadrant of x 70..170, y 280..380
    auto& dial = Element<Image>("Dial", {-300.0f, 300.0f}, {200.0f, 200.0f});
    dial.type = ImageType::Filled;
    dial.fillMethod = FillMethod::Radial360;
    dial.fillAmount = 0.25f;
    // a group at alpha 0 hides everything below it
    GameObject& hidden = scene.CreateObject("Hidden", &root);
    hidden.AddComponent<RectTransform>().Stretch();
    hidden.AddComponent<CanvasGroup>().alpha = 0.0f;
    Element<Image>("Covered", {0.0f, 0.0f}, {1080.0f, 1920.0f}, &hidden);
    Draw();

    EXPECT_EQ(Pixel(270, 480), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(10, 10), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ(Pixel(200, 180), (std::array<int, 4>{0, 255, 0, 255})); // sprite spans x 170..370, y 130..230
    EXPECT_EQ(Pixel(340, 180), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(Pixel(200, 780), (std::array<int, 4>{255, 255, 255, 255})); // bar x 170..370, filled to 270
    EXPECT_EQ(Pixel(340, 780), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ(Pixel(175, 535), (std::array<int, 4>{255, 0, 0, 255})); // corner keeps its 25 px
    EXPECT_EQ(Pixel(190, 545), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(270, 535), (std::array<int, 4>{0, 255, 0, 255})); // top edge stretches
    EXPECT_EQ(Pixel(175, 630), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(Pixel(270, 630), (std::array<int, 4>{0, 0, 255, 255})); // centre
    EXPECT_EQ(Pixel(95, 355), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(Pixel(145, 355), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ(Pixel(95, 305), (std::array<int, 4>{0, 0, 0, 255}));

    // fade: the full-screen image's alpha drives the cover
    auto& fade = Element<Image>("Fade", {0.0f, 0.0f}, {0.0f, 0.0f});
    fade.GetRectTransform()->Stretch();
    fade.color = {0.0f, 0.0f, 0.0f, 1.0f};
    fade.SetAlpha(0.5f);
    Draw();
    const auto p = Pixel(270, 480);
    EXPECT_NEAR(p[0], 128, 3);
    EXPECT_EQ(p[1], 0);
}

TEST_F(DrawFixture, TextDrawsCachesAndSurvivesBadInput) {
    LogCapture log;
    auto& label = Element<Text>("Label", {0.0f, 0.0f}, {800.0f, 200.0f});
    label.text = "Level 12";
    label.fontSize = 100.0f; // 50 px
    label.color = {1.0f, 1.0f, 0.0f, 1.0f};
    auto& missing = Element<Text>("Missing", {0.0f, 600.0f}, {800.0f, 200.0f});
    missing.font = "Fonts/NoSuchFont";
    missing.text = std::string("caf\xC3\xA9 \xFF\xFE broken");
    Element<Text>("Empty", {0.0f, -600.0f}, {0.0f, 0.0f}).text = "zero-size rect";
    Draw();

    // some yellow glyph pixels in the label's box (x 70..470, y 430..530), none outside it
    int yellow = 0, stray = 0;
    for (int y = 380; y < 580; ++y)
        for (int x = 0; x < 540; ++x) {
            const auto p = Pixel(x, y);
            const bool isYellow = p[0] > 200 && p[1] > 200 && p[2] < 60;
            if (!isYellow) continue;
            (x >= 70 && x < 470 && y >= 430 && y < 530) ? ++yellow : ++stray;
        }
    EXPECT_GT(yellow, 200);
    EXPECT_EQ(stray, 0);
    ASSERT_NE(label.RenderedTexture(), nullptr);
    EXPECT_NEAR(label.RenderedTexture()->Height(), 58, 10);

    ASSERT_NE(missing.RenderedTexture(), nullptr) << "missing font falls back to the shipped one";
    EXPECT_TRUE(log.Contains("Fonts/NoSuchFont"));
    EXPECT_TRUE(log.Contains("invalid UTF-8"));

    // the picture is kept while nothing changes; a colour change retints, a new text re-renders
    const int renders = label.RenderCount();
    label.color = {1.0f, 0.0f, 1.0f, 1.0f};
    Draw();
    EXPECT_EQ(label.RenderCount(), renders);
    label.SetText(13);
    Draw();
    EXPECT_EQ(label.RenderCount(), renders + 1);
}

TEST(Utf8, InvalidSequencesAreReplaced) {
    struct Case {
        std::string in, out;
        size_t bad;
    };
    const Case cases[] = {
        {"plain", "plain", 0},
        {"caf\xC3\xA9", "caf\xC3\xA9", 0},
        {"\xFF", "\xEF\xBF\xBD", 1},
        {"a\xC3", "a\xEF\xBF\xBD", 1},           // truncated tail
        {"\xC0\xAF", "\xEF\xBF\xBD", 1},         // overlong
        {"\xED\xA0\x80x", "\xEF\xBF\xBDx", 1},   // surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD", 1}, // above U+10FFFF
        {"\xE2\x82\xAC\x80", "\xE2\x82\xAC\xEF\xBF\xBD", 1},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(SanitizeUtf8(c.in, out), c.bad) << c.in;
        EXPECT_EQ(out, c.out);
    }
}

} // namespace
} // namespace figura::engine
