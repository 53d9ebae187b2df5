/*
 * Builds a button from prefab JSON and drives its TweenAnimation components through named
 * operations that take a string. The registry links the two: SetUp fills it, Build reads the
 * component types from it and Call looks the operation up in it. The object carries several
 * animations told apart by id, and Call invokes through whichever one GetComponent returns, so an
 * operation has to reach the others on the object by itself.
 */
#include "engine/tween/TweenAnimation.h"

#include "TweenFixture.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/tween/TweenComponents.h"

#include <nlohmann/json.hpp>

namespace figura::engine::test {
namespace {

class TweenAnimationTest : public TweenTest {
protected:
    void SetUp() override {
        TweenTest::SetUp();
        RegisterTweenComponents(registry);
        registry.Register<FakeSprite>("FakeSprite");
    }
    GameObject* Build(const char* text) {
        return Prefab::Build(scene, registry, nullptr, nlohmann::json::parse(text), "test", nullptr, false);
    }
    void Call(GameObject& o, const char* op, std::string arg) {
        const ComponentTypeInfo* info = registry.Find("TweenAnimation");
        // A failed ASSERT leaves only this helper, not the calling test, and it compiles here
        // because Call returns void.
        ASSERT_NE(info, nullptr);
        const OperationBinding* b = info->Operation(op);
        ASSERT_NE(b, nullptr);
        EventArg a;
        a.kind = ArgKind::String;
        a.s = std::move(arg);
        b->invoke(*o.GetComponent<TweenAnimation>(), a);
    }
    ComponentRegistry registry;
};

// A settings button: a zoom "In" and a zoom "Out", both waiting until asked.
constexpr const char* BUTTON = R"({
  "version": 1,
  "root": { "name": "button", "scale": [0, 0], "components": [
    { "type": "TweenAnimation", "fields": { "id": "In", "animationType": "Scale", "endValueV2": [1, 1],
      "duration": 0.5, "easeType": "Linear", "autoPlay": false, "autoKill": false } },
    { "type": "TweenAnimation", "fields": { "id": "Out", "animationType": "Scale", "endValueV2": [0, 0],
      "duration": 0.25, "easeType": "OutBack", "autoPlay": false, "autoKill": false } },
    { "type": "FakeSprite" },
    { "type": "TweenAnimation", "fields": { "id": "Pulse", "animationType": "Fade", "endValueFloat": 0,
      "duration": 0.5, "easeType": "InOutSine", "loops": -1, "loopType": "Yoyo" } }
  ] }
})";

TEST_F(TweenAnimationTest, RestartByIdPlaysTheNamedAnimationsAgain) {
    GameObject* button = Build(BUTTON);
    ASSERT_NE(button, nullptr);
    // Four frames are 0.5 s, the whole length of "In", so an animation that started by mistake
    // would show.
    Frames(4); // waiting animations do nothing
    EXPECT_EQ(button->transform.LocalScale(), (Vec2{0, 0}));

    Call(*button, "DORestartById", "In");
    Frames(2);
    EXPECT_EQ(button->transform.LocalScale(), (Vec2{0.5f, 0.5f}));
    Frames(2);
    EXPECT_EQ(button->transform.LocalScale(), (Vec2{1, 1}));

    Call(*button, "DORestartById", "Out");
    // Two frames cover the 0.25 s of "Out". OutBack overshoots on the way but must land exactly on
    // the end value.
    Frames(2);
    EXPECT_EQ(button->transform.LocalScale(), (Vec2{0, 0}));

    // the reset sets the scale to zero; "In" plays again from its own start values
    button->transform.SetLocalScale({0, 0});
    Call(*button, "DORestartById", "In");
    Frames(4);
    EXPECT_EQ(button->transform.LocalScale(), (Vec2{1, 1}));

    // the auto-played endless fade pulses all along
    auto* sprite = button->GetComponent<FakeSprite>();
    // 14 frames make 1.75 s, or 3.5 half-second cycles, which leaves the fade between its two
    // ends.
    EXPECT_LT(sprite->Alpha(), 1.0f);
}

TEST_F(TweenAnimationTest, UnknownIdIsLoggedAndKilledAnimationIsRemade) {
    GameObject* button = Build(BUTTON);
    Frames(1);
    LogCapture capture;
    Call(*button, "DORestartById", "Sideways");
    EXPECT_TRUE(capture.Contains("no animation with id \"Sideways\""));
    Call(*button, "DOKillById", "In");
    // The kill removed the tween, so playing has to make a new one; four frames then cover its 0.5
    // s.
    Call(*button, "DOPlayById", "In");
    Frames(4);
    EXPECT_EQ(button->transform.LocalScale(), (Vec2{1, 1}));
}

TEST_F(TweenAnimationTest, RemovedComponentTakesItsTweenAlong) {
    GameObject* button = Build(BUTTON);
    Frames(1);
    Call(*button, "DORestartById", "In");
    TweenHandle h = button->GetComponent<TweenAnimation>()->CurrentTween();
    EXPECT_TRUE(h.IsPlaying());
    scene.Destroy(*button->GetComponent<TweenAnimation>());
    Frames(1);
    // One frame is far short of the tween's 0.5 s, and autoKill is off, so the handle can be dead
    // here only because the component went.
    EXPECT_FALSE(h.IsActive());
}

} // namespace
} // namespace figura::engine::test
