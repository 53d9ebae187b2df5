/*
 * Renders a plain white square skeleton through a test scene and compares pixels at chosen world
 * positions with expected colours. The scene, component and texture are set up by a rig; a test
 * then changes tint, outline or sorting and draws a frame before it reads pixels. Other tests tick
 * the scene without drawing to count completions, or look up the component's registered names.
 */
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/render/RenderFixture.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonComponents.h"
#include "engine/skeleton/SkeletonJson.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace figura::engine {
namespace {

// One 2 x 2 square on the root, white texture: tint and outline are all that colour the frame.
std::shared_ptr<const SkeletonData> SquareSkeleton() {
    // The square is centred on the root and spans -1 to 1 on both axes, so x = 1.25 lies outside
    // it. The idle clip has no timelines: it leaves the shape still, but its 1 s duration still
    // produces completions.
    return SkeletonJson::Load(nlohmann::json::parse(R"({
      "version": 1,
      "bones": [{"name": "root"}],
      "slots": [{"name": "body", "bone": "root", "attachment": "body"}],
      "skins": {"default": {"body": {"body": {"width": 2, "height": 2}}}},
      "animations": {"idle": {"duration": 1}}
    })"),
                              "Skeletons/square");
}

// The initial animation is named before Initialize, and the object is awakened only after the
// component has its skeleton and texture.
struct DrawRig {
    test::RenderScene r;
    SkeletonAnimation* anim = nullptr;
    DrawRig() {
        GameObject& o = r.scene.CreateObject("char");
        anim = &o.AddComponent<SkeletonAnimation>();
        anim->initialAnimation = "idle";
        anim->Initialize(SquareSkeleton(), test::SolidTexture(4, 4, {255, 255, 255, 255}));
        r.scene.Awaken(o);
    }
};

TEST(SkeletonDraw, TintColoursTheSkeleton) {
    DrawRig d;
    d.anim->SetTint({1, 0, 0, 1});
    d.r.Frame();
    EXPECT_TRUE(test::Near(d.r.AtWorld({0, 0}), {255, 0, 0, 255}));
    EXPECT_TRUE(test::Near(d.r.AtWorld({1.25f, 0}), {0, 0, 0, 255})); // outside the square
    d.anim->SetAlpha(0.5f);
    d.r.Frame();
    // Half alpha over the black background gives 255 * 0.5 = 127.5 in red, hence 128 with a
    // tolerance of 3.
    EXPECT_TRUE(test::Near(d.r.AtWorld({0, 0}), {128, 0, 0, 255}, 3));
}

TEST(SkeletonDraw, OutlineSurroundsTheSkeletonAndGoesUnderIt) {
    DrawRig d;
    d.anim->SetTint({1, 0, 0, 1});
    d.anim->outline.color = {0, 1, 0, 1};
    // The outline reaches 0.5 beyond the square's edge at 1, so 1.25 is green and 2 is background.
    // The centre stays red because the outline lies under the body.
    d.anim->outline.width = 0.5f;
    d.anim->SetOutlineEnabled(true);
    d.r.Frame();
    EXPECT_TRUE(test::Near(d.r.AtWorld({1.25f, 0}), {0, 255, 0, 255}));
    EXPECT_TRUE(test::Near(d.r.AtWorld({0, 1.25f}), {0, 255, 0, 255}));
    EXPECT_TRUE(test::Near(d.r.AtWorld({0, 0}), {255, 0, 0, 255}));
    EXPECT_TRUE(test::Near(d.r.AtWorld({2, 0}), {0, 0, 0, 255}));
    d.anim->SetOutlineEnabled(false);
    d.r.Frame();
    EXPECT_TRUE(test::Near(d.r.AtWorld({1.25f, 0}), {0, 0, 0, 255}));
}

TEST(SkeletonDraw, SortingOrderPutsOneSkeletonOverAnother) {
    DrawRig d;
    d.anim->SetTint({1, 0, 0, 1});
    d.anim->SetSortingOrder(5);
    // Both squares cover the same place and blue is created second, so red at the centre shows
    // that 5 against 4 decides and not creation order.
    GameObject& o = d.r.scene.CreateObject("other");
    auto& blue = o.AddComponent<SkeletonAnimation>();
    blue.Initialize(SquareSkeleton(), test::SolidTexture(4, 4, {255, 255, 255, 255}));
    blue.SetTint({0, 0, 1, 1});
    blue.SetSortingOrder(4);
    d.r.scene.Awaken(o);
    d.r.Frame();
    EXPECT_TRUE(test::Near(d.r.AtWorld({0, 0}), {255, 0, 0, 255}));
    blue.SetSortingOrder(6);
    d.r.Frame();
    EXPECT_TRUE(test::Near(d.r.AtWorld({0, 0}), {0, 0, 255, 255}));
}

TEST(SkeletonDraw, ComponentPlaysCompletesAndReportsMissingNames) {
    DrawRig d;
    int completes = 0;
    d.anim->State()->Listen(TrackEventType::Complete, [&](TrackEntry&) { ++completes; });
    // 130 ticks of 1/60 s are 2.17 s, which holds two loop ends of the 1 s clip. The rig never
    // sets loop, so this also relies on the component looping by default.
    for (int i = 0; i < 130; ++i) d.r.scene.Tick(1.0f / 60.0f);
    EXPECT_EQ(completes, 2);
    LogCapture log;
    EXPECT_EQ(d.anim->SetAnimation("z-s1-01-1-p1"), nullptr);
    EXPECT_FALSE(d.anim->SetSkin("skin-gold"));
    // One line for each failed call, and the last check shows that idle keeps playing.
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(d.anim->CurrentAnimationName(), "idle");
}

TEST(SkeletonDraw, RegistryKnowsTheComponentsAndTheirFields) {
    ComponentRegistry reg;
    RegisterSkeletonComponents(reg);
    const ComponentTypeInfo* t = reg.Find("SkeletonAnimation");
    // Asserted, not just expected, because t is dereferenced below.
    ASSERT_NE(t, nullptr);
    for (const char* f : {"skeletonData", "initialSkin", "initialAnimation", "loop", "timeScale", "color",
                          "sortingLayer", "sortingOrder"})
        EXPECT_NE(t->Field(f), nullptr) << f;
    EXPECT_NE(t->Operation("SetOutlineEnabled"), nullptr);
    EXPECT_NE(reg.Find("SkeletonGraphic"), nullptr);
}

} // namespace
} // namespace figura::engine
