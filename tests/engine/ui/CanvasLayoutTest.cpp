/*
 * Checks the way from screen size to pixel rectangles. The event system holds the screen size, the
 * canvas turns it into a scale in pixels per unit, and each RectTransform places itself in its
 * parent from anchors, pivot, position and size. Anchors count upward from the bottom, while the
 * resulting rectangles count downward from the top left. The tests wake the tree and tick the
 * scene once before they read a rectangle.
 */
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

namespace figura::engine {
namespace {

struct Case {
    const char* name;
    Vec2 screen;
    float match;
    // Pixels per canvas unit. A match of 0 takes the width ratio and 1 the height ratio; at 9:16
    // both are 0.5, so the match has no influence.
    float scale;
    // For 9x16: the width is 200 * 0.5 = 100, x is 270 - 50 = 220, and y is 960 - (50 + 100) * 0.5
    // = 885.
    Rect button; // 200x100 anchored bottom-centre, 50 up
    Rect topBar; // stretched across the top, 120 high
};

// reference 1080x1920; 9:16 fits exactly, 3:4 is wider than the reference
const Case CASES[] = {
    {"9x16", {540.0f, 960.0f}, 0.5f, 0.5f, {220.0f, 885.0f, 100.0f, 50.0f}, {0.0f, 0.0f, 540.0f, 60.0f}},
    {"3x4 match height",
     {768.0f, 1024.0f},
     1.0f,
     1024.0f / 1920.0f,
     {384.0f - 100.0f * 1024.0f / 1920.0f, 1024.0f - 150.0f * 1024.0f / 1920.0f, 200.0f * 1024.0f / 1920.0f,
      100.0f * 1024.0f / 1920.0f},
     {0.0f, 0.0f, 768.0f, 120.0f * 1024.0f / 1920.0f}},
    {"3x4 match width",
     {768.0f, 1024.0f},
     0.0f,
     768.0f / 1080.0f,
     {384.0f - 100.0f * 768.0f / 1080.0f, 1024.0f - 150.0f * 768.0f / 1080.0f, 200.0f * 768.0f / 1080.0f,
      100.0f * 768.0f / 1080.0f},
     {0.0f, 0.0f, 768.0f, 120.0f * 768.0f / 1080.0f}},
};

void ExpectRect(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.x, want.x, 0.01f);
    EXPECT_NEAR(got.y, want.y, 0.01f);
    EXPECT_NEAR(got.w, want.w, 0.01f);
    EXPECT_NEAR(got.h, want.h, 0.01f);
}

TEST(CanvasScaler, GivesExpectedRectsAtTwoAspectRatios) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        Scene scene;
        auto& es = scene.AddSystem<EventSystem>();
        es.SetScreenSize(c.screen);
        GameObject& root = scene.CreateObject("Canvas");
        auto& canvas = root.AddComponent<Canvas>();
        canvas.matchWidthOrHeight = c.match;
        root.AddComponent<RectTransform>();

        GameObject& b = scene.CreateObject("Button", &root);
        auto& br = b.AddComponent<RectTransform>();
        // With both anchors on one point sizeDelta is the size itself. The bar below has its
        // anchors apart along x, so there sizeDelta.x is added to the parent's width and 0 means
        // full width.
        br.anchorMin = br.anchorMax = {0.5f, 0.0f};
        br.pivot = {0.5f, 0.0f};
        br.anchoredPosition = {0.0f, 50.0f};
        br.sizeDelta = {200.0f, 100.0f};

        GameObject& bar = scene.CreateObject("TopBar", &root);
        auto& tr = bar.AddComponent<RectTransform>();
        tr.anchorMin = {0.0f, 1.0f};
        tr.anchorMax = {1.0f, 1.0f};
        tr.pivot = {0.5f, 1.0f};
        tr.sizeDelta = {0.0f, 120.0f};

        // nested: a full-size child of the bar with a 10-unit inset
        GameObject& inner = scene.CreateObject("Inner", &bar);
        auto& ir = inner.AddComponent<RectTransform>();
        ir.Stretch();
        // A stretched rectangle takes the parent's size plus this, so -20 leaves 10 units free on
        // each side. At scale 0.5 that is 5 px, and the 540x60 bar holds a 530x50 box.
        ir.sizeDelta = {-20.0f, -20.0f};

        scene.Awaken(root);
        scene.Tick(1.0f / 60.0f);

        EXPECT_NEAR(canvas.ScaleFactor(c.screen), c.scale, 1e-5f);
        ExpectRect(br.ScreenRect(), c.button);
        ExpectRect(tr.ScreenRect(), c.topBar);
        const float inset = 10.0f * c.scale;
        ExpectRect(ir.ScreenRect(), {inset, inset, c.topBar.w - 2 * inset, c.topBar.h - 2 * inset});
    }
}

TEST(RectTransform, ScaleAndZeroSizeNeverHitEverywhere) {
    Scene scene;
    auto& es = scene.AddSystem<EventSystem>();
    es.SetScreenSize({540.0f, 960.0f});
    GameObject& root = scene.CreateObject("Canvas");
    root.AddComponent<Canvas>();
    GameObject& a = scene.CreateObject("A", &root);
    auto& ar = a.AddComponent<RectTransform>();
    ar.sizeDelta = {200.0f, 200.0f};
    // The point tested below is the exact centre of this box, where a shrunken rectangle is the
    // most likely to be hit.
    a.transform.SetLocalScale({0.0f, 0.0f}); // popup buttons rest at scale 0
    GameObject& z = scene.CreateObject("Z", &root);
    auto& zr = z.AddComponent<RectTransform>();
    zr.sizeDelta = {0.0f, 0.0f};
    GameObject& n = scene.CreateObject("Negative", &root);
    n.AddComponent<RectTransform>().sizeDelta = {-50.0f, 10.0f};
    LogCapture log;
    scene.Awaken(root);
    scene.Tick(1.0f / 60.0f);
    // A second frame with the same bad size gives a repeated message the chance to appear.
    scene.Tick(1.0f / 60.0f);
    EXPECT_EQ(log.Count("Negative"), 1u) << "bad sizes are logged once, not every frame";
    EXPECT_TRUE(zr.ScreenRect().w == 0.0f && !log.Contains("Canvas/Z")) << "an empty rect is fine";
    EXPECT_FALSE(ar.ContainsScreenPoint({270.0f, 480.0f}));
    EXPECT_FALSE(zr.ContainsScreenPoint({270.0f, 480.0f}));
    EXPECT_FALSE(zr.ContainsScreenPoint({0.0f, 0.0f}));
    a.transform.SetLocalScale({2.0f, 2.0f});
    // The new scale shows in ScreenRect after this tick.
    scene.Tick(1.0f / 60.0f);
    // 200 units * 0.5 px/unit * 2 = 200 px around the centre
    ExpectRect(ar.ScreenRect(), {170.0f, 380.0f, 200.0f, 200.0f});
}

} // namespace
} // namespace figura::engine
