/*
 * Injects pointer presses, moves and releases into a headless one-character level and checks what
 * the drag script, the character, the silhouette and the level make of them. The OneCharLevel
 * tests run at the scene's default 60 frames a second, while FrameRate builds its own scene and
 * replays one timeline at several rates. Injected events are handled when the scene ticks, so a
 * gesture is followed by Frames or Seconds before its result is read. A wrong drop freezes the
 * input and sends the character home after a wait, so a test that needs another accepted gesture
 * first lets that time pass.
 */
#include "engine/core/Log.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "tests/game/puzzle/PuzzleTestScene.h"

#include <gtest/gtest.h>

namespace figura::test {
namespace {

using namespace engine;

// one-character fixture: home (-1.5, -3), grab point 1.5 below it, silhouette centred at (1.2, 2.5)
constexpr Vec2 HOME{-1.5f, -3.0f};
constexpr Vec2 MARKER{-1.5f, -4.5f};
// the pointer that puts the character's root on the silhouette's centre when grabbed at NEAR_MARKER
constexpr Vec2 ONTO_SHAPE{1.2f, 1.3f};
// Held from NEAR_MARKER, the root rides 1.2 above the pointer, so a release here leaves it at
// (0.8, -0.3), about 2.8 from the silhouette's centre.
constexpr Vec2 AWAY{0.8f, -1.5f};
// Tests that need the winning pose write this into currentAnimName before the grab, which saves
// tapping through the poses.
constexpr const char* RIGHT_POSE = "z-s1-05-1-p2";

struct OneCharLevel : ::testing::Test {
    PuzzleTestScene s;
    Level* level = nullptr;
    void SetUp() override {
        level = &s.LoadLevel("Levels/OneChar", 5);
        // LoadLevel leaves the level to start on the next tick, so the tests must not press before
        // these frames have run.
        s.Frames(5);
    }
    CharController& cc() { return s.Char(); }
};

TEST_F(OneCharLevel, FirstPressGrabsOnlyNearTheGrabPoint) {
    struct Case {
        float fromMarker;
        bool grabs;
    };
    // The miss has to come first: a successful grab sets firstClick, and from then on distance
    // from the marker no longer decides.
    for (const Case c : {Case{2.5f, false}, Case{1.5f, true}}) {
        const Vec2 at = MARKER + Vec2{0.0f, c.fromMarker};
        s.Down(at);
        s.Frames(1);
        EXPECT_EQ(s.Drag().isDragging, c.grabs) << c.fromMarker;
        EXPECT_EQ(cc().firstClick, c.grabs);
        EXPECT_EQ(cc().customOutline.Get()->OutlineEnabled(), c.grabs);
        s.Move(at + Vec2{0.5f, 0.5f});
        s.Frames(1);
        EXPECT_EQ(cc().GetTransform().Position() == HOME, !c.grabs);
        s.Up(at + Vec2{0.5f, 0.5f});
        // Outlasts the way home after the second case, so the press below finds the character at
        // its home again.
        s.Seconds(0.3f);
    }
    // once grabbed, a press anywhere on its collider grabs it
    s.Down(MARKER + Vec2{0.0f, 3.0f});
    // The press at (-1.5, -1.5) is 3.0 from the marker, further than the 2.5 that missed as a
    // first press.
    s.Frames(1);
    EXPECT_TRUE(s.Drag().isDragging);
}

TEST_F(OneCharLevel, ReleaseWithinTenPixelsIsATap) {
    struct Case {
        float pixels;
        bool tap;
    };
    // The limit is exclusive: 9 pixels of slip still count as a tap, exactly 10 do not. The pose
    // name is read again in each pass because the tap in the first one changes it.
    for (const Case c : {Case{9.0f, true}, Case{10.0f, false}}) {
        const std::string before = cc().currentAnimName;
        const Vec2 press = s.Screen(NEAR_MARKER);
        s.DownAtScreen(press);
        s.Frames(2);
        s.UpAtScreen(press + Vec2{c.pixels, 0.0f});
        s.Frames(1);
        EXPECT_EQ(cc().currentAnimName != before, c.tap) << c.pixels << " px";
        s.Seconds(0.3f);
    }
}

TEST_F(OneCharLevel, TapChangesThePoseOnlyCloseToTheGrabPoint) {
    s.Tap(NEAR_MARKER); // first grab, and a pose change
    ASSERT_EQ(cc().currentAnimIndex, 1);
    s.Seconds(0.3f);
    struct Case {
        float fromMarker;
        int index;
    };
    // The far tap runs first and must leave the index at 1, then the near one steps it to 2. The
    // character was already grabbed above, so a missing step comes from the distance, not from a
    // failed first grab.
    for (const Case c : {Case{1.51f, 1}, Case{1.39f, 2}}) {
        s.Tap(MARKER + Vec2{0.0f, c.fromMarker});
        EXPECT_EQ(cc().currentAnimIndex, c.index) << c.fromMarker;
        s.Seconds(0.3f);
    }
}

TEST_F(OneCharLevel, WrongPoseOnTheSilhouetteCostsALifeWaitsAndGoesHome) {
    s.DragTo(NEAR_MARKER, ONTO_SHAPE);
    ASSERT_TRUE(cc().isAroundShapeHolder);
    EXPECT_EQ(level->currentWrongAnswer, 1);
    EXPECT_TRUE(s.Drag().isScriptFreeze);
    EXPECT_FALSE(cc().holdingEffect.Get()->ActiveSelf());
    const Vec2 dropped = cc().GetTransform().Position();
    ExpectNear(dropped, {1.2f, 2.5f});
    s.Seconds(0.45f);
    ExpectNear(cc().GetTransform().Position(), dropped); // waits 0.5 s where it was dropped
    EXPECT_TRUE(s.Drag().isScriptFreeze);
    // The way home takes 0.2 s after the 0.5 s wait and releases the input at 80 % of it: 0.5 +
    // 0.8 * 0.2 = 0.66 s.
    s.Seconds(0.25f); // 0.7 s: home, input back from 0.66 s
    ExpectNear(cc().GetTransform().Position(), HOME);
    EXPECT_FALSE(s.Drag().isScriptFreeze);
}

TEST_F(OneCharLevel, PressesWhileFrozenAreIgnored) {
    s.DragTo(NEAR_MARKER, ONTO_SHAPE);
    ASSERT_TRUE(s.Drag().isScriptFreeze);
    s.Seconds(0.1f);
    // At 0.1 s the character still lies here waiting, and it has been grabbed before, so the
    // freeze is what refuses this press.
    s.Down({1.2f, 2.5f});
    s.Frames(1);
    EXPECT_FALSE(s.Drag().isDragging);
    s.Up({1.2f, 2.5f});
    s.Frames(1);
    EXPECT_EQ(level->currentWrongAnswer, 1);
}

TEST_F(OneCharLevel, RightPoseDroppedAwayGoesHomeWithTheSilhouetteOff) {
    cc().currentAnimName = RIGHT_POSE;
    s.DragTo(NEAR_MARKER, AWAY);
    EXPECT_FALSE(s.Shape().isEnabled);
    EXPECT_EQ(level->currentWrongAnswer, 0);
    // Longer than the 0.2 s way home, whose end switches the silhouette's judging back on.
    s.Seconds(0.25f);
    ExpectNear(cc().GetTransform().Position(), HOME);
    EXPECT_TRUE(s.Shape().isEnabled);
}

TEST_F(OneCharLevel, ThreeWrongDropsLoseTheLevel) {
    for (int i = 0; i < 3; ++i) {
        // Pressing 0.1 higher shortens the root's lead over the pointer to 1.1, so it lands at
        // (1.2, 2.4), still on the silhouette. The 0.8 s after each drop outlasts the 0.7 s
        // return, otherwise the next press would meet the freeze.
        s.DragTo(NEAR_MARKER + Vec2{0.0f, 0.1f}, ONTO_SHAPE);
        s.Seconds(0.8f);
    }
    EXPECT_EQ(level->currentWrongAnswer, 3);
    EXPECT_TRUE(static_cast<bool>(level->loseGameSequenceRoutine));
    EXPECT_FALSE(s.Drag().Enabled());
}

TEST_F(OneCharLevel, DragStartingOnAButtonMovesNothing) {
    GameObject& canvas = s.scene->CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<RectTransform>();
    GameObject& button = s.scene->CreateObject("Button", &canvas);
    auto& rect = button.AddComponent<RectTransform>();
    // Far larger than the 540 x 960 screen, so the button lies under the pointer for the whole
    // drag.
    rect.sizeDelta = {4000.0f, 4000.0f};
    button.AddComponent<Graphic>();
    button.AddComponent<Button>();
    s.scene->Awaken(canvas);
    s.Frames(1);
    s.DragTo(NEAR_MARKER, ONTO_SHAPE);
    s.Frames(2);
    EXPECT_FALSE(cc().firstClick);
    ExpectNear(cc().GetTransform().Position(), HOME, 1e-4f);
    EXPECT_EQ(level->currentWrongAnswer, 0);
}

TEST_F(OneCharLevel, RegrabDuringAMoveBackLeavesTheSilhouetteJudging) {
    cc().currentAnimName = RIGHT_POSE;
    s.DragTo(NEAR_MARKER, AWAY);
    ASSERT_FALSE(s.Shape().isEnabled);
    const Vec2 at = cc().GetTransform().Position();
    // picked up again on its way home and carried onto the silhouette: the stopped move-back gives judging back
    s.Down(at);
    // The press is on the root itself, so the character follows with almost no offset and the
    // pointer can aim straight at the silhouette's centre.
    s.Frames(1);
    for (int i = 1; i <= 10; ++i) {
        s.Move(Lerp(at, Vec2{1.2f, 2.5f}, static_cast<float>(i) / 10.0f));
        s.Frames(1);
    }
    s.Seconds(0.1f);
    s.Up({1.2f, 2.5f});
    s.Seconds(0.1f);
    EXPECT_TRUE(s.Shape().isEnabled);
    EXPECT_EQ(level->currentCharToBePoseCount, 1) << "placed";
    EXPECT_FALSE(cc().isActive);
}

TEST_F(OneCharLevel, PressRightAfterThePlacementLeavesTheCharacterOnTheSilhouette) {
    cc().currentAnimName = RIGHT_POSE;
    s.DragTo(NEAR_MARKER, ONTO_SHAPE);
    // Polls frame by frame so that the press below follows directly on the placement, while the
    // character may still be settling.
    for (int i = 0; i < 6 && level->currentCharToBePoseCount == 0; ++i) s.Frames(1);
    ASSERT_EQ(level->currentCharToBePoseCount, 1) << "placed within a few frames of the release";
    const Vec2 on = cc().GetTransform().Position();
    s.Down(on);
    s.Frames(1);
    EXPECT_FALSE(s.Drag().isDragging) << "a placed character is not the player's any more";
    s.Move(AWAY);
    s.Frames(1);
    s.Up(AWAY);
    s.Seconds(0.6f);
    ExpectNear(cc().GetTransform().Position(), {1.2f, 2.5f}); // settled on the silhouette
}

TEST_F(OneCharLevel, KilledWrongMoveBackGivesTheInputBack) {
    s.DragTo(NEAR_MARKER, ONTO_SHAPE);
    ASSERT_TRUE(s.Drag().isScriptFreeze);
    s.Seconds(0.2f);
    // Killed inside the 0.5 s wait. No tick follows before the check, so the freeze must be lifted
    // by the kill itself.
    s.Drag().moveBackTween.Kill();
    EXPECT_FALSE(s.Drag().isScriptFreeze);
}

// The same player timeline (seconds and pixels) at three frame rates.
class FrameRate : public ::testing::TestWithParam<int> {};

TEST_P(FrameRate, SameDragJudgedTheSame) {
    PuzzleTestScene s(1.0f / static_cast<float>(GetParam()));
    Level& level = s.LoadLevel("Levels/OneChar", 5);
    s.Seconds(0.1f);
    CharController& cc = s.Char();
    // a quick tap, 9 px of slip
    const Vec2 press = s.Screen(NEAR_MARKER);
    s.DownAtScreen(press);
    s.Seconds(0.05f);
    s.UpAtScreen(press + Vec2{9.0f, 0.0f});
    s.Seconds(0.3f);
    EXPECT_EQ(cc.currentAnimIndex, 1);
    // a wrong drop: the move and the release land in the same frame at low rates
    s.Down(NEAR_MARKER);
    s.Seconds(0.05f);
    for (int i = 1; i <= 8; ++i) {
        s.Move(Lerp(NEAR_MARKER, ONTO_SHAPE, static_cast<float>(i) / 8.0f));
        // Seconds rounds to whole frames, so one step lasts 1 frame at 30 per second, 2 at 60 and
        // 4 at 144.
        s.Seconds(0.03f);
    }
    s.Seconds(0.1f);
    s.Move(ONTO_SHAPE + Vec2{0.1f, 0.0f});
    // No tick separates this from the move, so both reach the same frame at every rate. The extra
    // 0.1 must still show in the dropped position, x = 1.3.
    s.Up(ONTO_SHAPE + Vec2{0.1f, 0.0f});
    s.Frames(1);
    EXPECT_EQ(level.currentWrongAnswer, 1);
    ExpectNear(cc.GetTransform().Position(), {1.3f, 2.5f}, 1e-3f);
    // Samples either side of the 0.66 s at which the input returns: about 0.55 s is still frozen,
    // 0.75 s is free and home.
    s.Seconds(0.55f);
    EXPECT_TRUE(s.Drag().isScriptFreeze);
    s.Seconds(0.2f);
    EXPECT_FALSE(s.Drag().isScriptFreeze);
    ExpectNear(cc.GetTransform().Position(), HOME);
}

TEST_P(FrameRate, AReleaseIsJudgedWhereTheCharacterLies) {
    // onto the silhouette in the release frame itself: a wrong drop there
    {
        // Each block owns its scene, so the first is destroyed before the second sets up its own
        // preference store.
        PuzzleTestScene s(1.0f / static_cast<float>(GetParam()));
        Level& level = s.LoadLevel("Levels/OneChar", 5);
        s.Seconds(0.1f);
        s.Down(NEAR_MARKER);
        s.Seconds(0.05f);
        s.Move(AWAY);
        s.Seconds(0.2f);
        // Until this frame the character lay away from the silhouette, so judging by the previous
        // frame's position would miss the wrong drop.
        s.Move(ONTO_SHAPE);
        s.Up(ONTO_SHAPE);
        s.Frames(1);
        EXPECT_EQ(level.currentWrongAnswer, 1) << "jumped onto the silhouette";
    }
    // off the silhouette in the release frame, in the winning pose: sent home, not left beside it
    {
        PuzzleTestScene s(1.0f / static_cast<float>(GetParam()));
        Level& level = s.LoadLevel("Levels/OneChar", 5);
        s.Seconds(0.1f);
        CharController& cc = s.Char();
        cc.currentAnimName = RIGHT_POSE;
        s.Down(NEAR_MARKER);
        s.Seconds(0.05f);
        s.Move(ONTO_SHAPE);
        s.Seconds(0.2f);
        ASSERT_TRUE(cc.isAroundShapeHolder);
        // The reverse case: isAroundShapeHolder was true up to here, and a stale value would place
        // the character or leave it lying.
        s.Move(AWAY);
        s.Up(AWAY);
        s.Frames(1);
        s.Seconds(0.4f);
        EXPECT_EQ(level.currentCharToBePoseCount, 0);
        ExpectNear(cc.GetTransform().Position(), HOME);
    }
}

INSTANTIATE_TEST_SUITE_P(GrabAndMove, FrameRate, ::testing::Values(30, 60, 144));

} // namespace
} // namespace figura::test
