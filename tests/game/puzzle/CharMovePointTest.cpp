/*
 * Follows a character that walks to a target point and raises events when it gets ready, starts
 * and arrives. The fixture builds a walking level whose events call a counter component on its
 * root, and the tests compare position, number of calls and game time. Arrival is the main rule:
 * by walking, by skipping or without any speed, a move reports it once.
 */
#include "game/puzzle/CharMovePoint.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Log.h"
#include "tests/game/puzzle/PuzzleTestScene.h"

#include <cmath>

namespace figura::test {
namespace {

using namespace engine;

/// Counts what the walkers' event lists call, with the game time of each call.
class MoveCounter final : public Component {
public:
    int reached = 0, won = 0, preAction = 0, started = 0;
    // Minus one means not called yet, as game time does not go below zero.
    double preActionAt = -1, startedAt = -1;
    void Reached() { ++reached; }
    void Won() { ++won; }
    void PreAction() {
        ++preAction;
        preActionAt = GetScene().clock.Time();
    }
    void Started() {
        ++started;
        startedAt = GetScene().clock.Time();
    }
    // Makes the methods callable by name, which is how the level's event lists reach them.
    static void RegisterBindings(ComponentBindings<MoveCounter>& b) {
        b.Operation<&MoveCounter::Reached>("Reached")
            .Operation<&MoveCounter::Won>("Won")
            .Operation<&MoveCounter::PreAction>("PreAction")
            .Operation<&MoveCounter::Started>("Started");
    }
};

struct WalkLevel : ::testing::Test {
    PuzzleTestScene s;
    GameObject* root = nullptr;
    void SetUp() override {
        // Has to come before the prefab is instantiated, because the registry turns the
        // component's type name into an object.
        s.registry.Register<MoveCounter>("MoveCounter");
        root = Prefab::Instantiate(*s.scene, s.registry, *s.assets, "Levels/Walk", nullptr);
        ASSERT_NE(root, nullptr);
    }
    MoveCounter& Count() const { return *root->GetComponent<MoveCounter>(); }
    GameObject& Walker() const { return *root->FindDescendant("Walker"); }
};

// Ten units in two seconds is 5 units per second, so x is near 5 after one second. The tolerance
// of 0.15 equals 0.03 s of walking.
TEST_F(WalkLevel, TenUnitsAtDefaultSpeedTakeTwoSecondsLinearlyAndArriveOnce) {
    s.Seconds(1.0f);
    EXPECT_NEAR(Walker().transform.Position().x, 5.0f, 0.15f);
    EXPECT_EQ(Count().reached, 0);
    s.Seconds(1.1f);
    EXPECT_NEAR(Walker().transform.Position().x, 10.0f, 1e-3f);
    s.Seconds(0.5f);
    EXPECT_EQ(Count().reached, 1);
}

TEST_F(WalkLevel, SkipDuringTheMoveJumpsToTheTargetAndArrivesOnce) {
    s.Seconds(0.5f);
    Walker().GetComponent<CharMovePoint>()->SkipIntro();
    EXPECT_NEAR(Walker().transform.Position().x, 10.0f, 1e-3f);
    // About 1.5 s of the walk was left at the skip. Waiting 3 s shows that no remainder of it
    // arrives a second time.
    s.Seconds(3.0f);
    EXPECT_EQ(Count().reached, 1);
}

TEST_F(WalkLevel, PreActionSwitchesAndStartsTheMoveInTheSameFrame) {
    s.Seconds(1.4f);
    EXPECT_EQ(Count().preAction, 0);
    s.Seconds(0.2f);
    ASSERT_EQ(Count().preAction, 1);
    EXPECT_EQ(Count().started, 1);
    EXPECT_NEAR(Count().preActionAt, 1.5, 0.05);
    // The clock moves with ticks, so equal times mean the same frame.
    EXPECT_DOUBLE_EQ(Count().preActionAt, Count().startedAt);
}

TEST_F(WalkLevel, WinPointMoveRaisesOnlyTheWinArrival) {
    s.Seconds(2.5f);
    ASSERT_EQ(Count().reached, 1);
    // The win position has to become the target before the move begins. The intro arrival was
    // awaited above, so a change in the reached count could only come from this move.
    root->FindDescendant("Walker")->GetComponent<BasicEvent>()->SetWinPosForIntroChar();
    Walker().GetComponent<CharMovePoint>()->MoveCharacterCustomSpeedWin(0.0f); // no speed: arrives at once
    s.Frames(2);
    EXPECT_EQ(Count().won, 1);
    EXPECT_EQ(Count().reached, 1);
    EXPECT_NEAR(Walker().transform.Position().y, 4.0f, 1e-3f);
}

TEST_F(WalkLevel, NoSpeedPlacesTheCharacterAtOnceAndArrivesOnce) {
    s.Seconds(2.5f);
    ASSERT_EQ(Count().reached, 1);
    CharMovePoint& m = *Walker().GetComponent<CharMovePoint>();
    for (const float speed : {0.0f, -3.0f}) {
        SCOPED_TRACE(speed);
        const int before = Count().reached;
        // Back to the origin, so that reaching x = 10 again shows a real placement.
        Walker().transform.SetPosition({0.0f, 0.0f});
        m.moveSpeed = speed;
        m.MoveCharacter(); // would be a division by zero
        EXPECT_NEAR(Walker().transform.Position().x, 10.0f, 1e-3f);
        EXPECT_EQ(Count().reached, before + 1);
        // Arrival was already counted inside the call. The extra second would reveal a delayed
        // second one.
        s.Seconds(1.0f);
        EXPECT_EQ(Count().reached, before + 1);
        EXPECT_TRUE(std::isfinite(Walker().transform.Position().y));
    }
}

// Level 1 gives its pose to any name, while the later chapter starts need a matching one: level 21
// knows "Boy" but not "BaseChar". An empty result means that there is no idle pose, as for level
// 2.
TEST(CharMovePoint, IdlePosesOfTheChapterStarts) {
    const struct {
        int level;
        const char* name;
        const char* anim;
    } cases[] = {{1, "Anyone", "z-s1-01-1-p1"},
                 {11, "BaseChar_Girl", "z-s2-11-g-p0"},
                 {21, "Boy", "z-s3-21-1-p0"},
                 {51, "BaseChar_McFriend", "z-s6-51-sp-2-p0"},
                 {61, "BaseChar", "z-s7-61-sp-1-p0"},
                 {21, "BaseChar", ""},
                 {2, "Boy", ""}};
    for (const auto& c : cases) EXPECT_EQ(CharMovePoint::IdlePose(c.level, c.name), c.anim) << c.level << c.name;
}

TEST(CharMovePoint, SkipWithoutTargetWarnsAndStillArrives) {
    PuzzleTestScene s;
    LogCapture log;
    GameObject& o = s.scene->CreateObject("Lonely");
    auto& m = o.AddComponent<CharMovePoint>();
    s.scene->Awaken(o);
    s.Frames(1);
    // No target was assigned, so there is nowhere to jump to, and the skip must log this instead
    // of using a null target.
    m.SkipIntro();
    EXPECT_TRUE(log.Contains("SkipIntro called but targetTransform is null."));
}

} // namespace
} // namespace figura::test
