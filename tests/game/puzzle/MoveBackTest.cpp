// A move-back stopped before it ends (a re-grab, the level's snap home, a newer rejection) gives back the
// input and the silhouette's judging it held; overlapping move-backs give them back when the last one ends.
#include "game/puzzle/ParentHolder.h"
#include "tests/game/puzzle/PuzzleTestScene.h"

#include <gtest/gtest.h>

namespace figura::test {
namespace {

using namespace engine;

// one-character fixture: home (-1.5, -3), settle point and silhouette centre (1.2, 2.5); a press at
// NEAR_MARKER holds the root 1.2 above the pointer
constexpr Vec2 ONTO_SETTLE{1.2f, 1.3f};
constexpr Vec2 ONTO_THE_EDGE{2.2f, 2.2f}; // root 1.35 from the settle point: on the silhouette, closeness 78
constexpr Vec2 RELEASE_AWAY{0.8f, -1.5f};

void ExpectNothingHeld(const PuzzleTestScene& s) {
    const MoveBackHolds& h = s.Drag().moveBackHolds;
    EXPECT_EQ(h.input, 0);
    EXPECT_EQ(h.judging, 0);
    EXPECT_EQ(h.rejection, 0);
    EXPECT_FALSE(s.Drag().isScriptFreeze);
    EXPECT_FALSE(s.Shape().isMoveBackTweenRunning);
    EXPECT_FALSE(s.Drag().moveBackTween.IsNull()) << "the move-back reference is never left empty";
}

struct OneChar : PuzzleLevelTest {
    void SetUp() override { Start("Levels/OneChar", 5); }
    CharController& cc() { return s.Char(); }
    /// Two taps in the change zone at home: the third pose, the winning one.
    void TapToTheWinningPose() {
        s.Tap(NEAR_MARKER);
        s.Seconds(0.3f);
        s.Tap(NEAR_MARKER);
        s.Seconds(0.3f);
        ASSERT_EQ(cc().currentAnimName, "z-s1-05-1-p2");
    }
    /// The character placed by a drop on the settle point, judged within a few frames.
    void ExpectPlacedByADropOnTheSettlePoint() {
        s.DragTo(NEAR_MARKER, ONTO_SETTLE);
        s.Seconds(0.1f);
        EXPECT_EQ(level->currentCharToBePoseCount, 1);
        EXPECT_FALSE(cc().isActive);
    }
};

// (b) and (d): the level's snap home stops a wrong-pose move-back before it let the input go
TEST_F(OneChar, SnapDuringAWrongMoveBackGivesTheInputBackAndLeavesAMoveBackToStop) {
    s.DragTo(NEAR_MARKER, ONTO_SETTLE);
    ASSERT_TRUE(s.Drag().isScriptFreeze);
    ASSERT_EQ(level->currentWrongAnswer, 1);
    s.Seconds(0.3f);
    level->CallBackMultiCharsInChangeZone();
    ExpectNothingHeld(s);
    s.Seconds(0.3f);
    ExpectNear(cc().GetTransform().Position(), {-1.5f, -3.0f});
    // the snap switches judging off; the level's content switches it back on
    s.Shape().ActivateScript();
    // a configured send-home, then a second wrong drop: each finds a move-back to look at or stop
    cc().ResetPosToOrigin();
    s.Seconds(0.3f);
    s.DragTo(NEAR_MARKER, ONTO_SETTLE);
    EXPECT_EQ(level->currentWrongAnswer, 2);
    EXPECT_TRUE(s.Drag().isScriptFreeze);
    s.Seconds(0.75f);
    ExpectNothingHeld(s);
    TapToTheWinningPose();
    ExpectPlacedByADropOnTheSettlePoint();
}

// (c): a rejection that stopped another move-back holds judging to its own end; stopped early, it holds nothing
TEST_F(OneChar, StoppedRejectionThatInterruptedAMoveBackLetsTheSilhouetteJudgeAgain) {
    TapToTheWinningPose();
    s.DragTo(NEAR_MARKER, ONTO_THE_EDGE);
    s.Frames(3);
    ASSERT_EQ(level->currentWrongAnswer, 1) << "rejected by the silhouette";
    ASSERT_FALSE(s.Shape().isEnabled);
    s.Seconds(0.55f); // under way home
    auto* holder = s.Find("Sensor").GetComponent<ParentHolder>();
    cc().isAroundShapeHolder = true;
    s.Shape().StartMoveBackTween(*holder, cc(), cc().GetTransform().Position());
    EXPECT_TRUE(s.Shape().isMoveBackTweenRunning);
    EXPECT_EQ(s.Drag().moveBackHolds.rejection, 1);
    s.Seconds(0.2f);
    level->CallBackMultiCharsInChangeZone();
    ExpectNothingHeld(s);
    EXPECT_TRUE(s.Shape().isEnabled);
    s.Seconds(0.3f);
    ExpectPlacedByADropOnTheSettlePoint();
}

// (a): a re-grab stops the way home of a right pose released away, which held judging
TEST_F(OneChar, RegrabOfARightPoseOnItsWayHomeLeavesTheSilhouetteJudging) {
    TapToTheWinningPose();
    s.DragTo(NEAR_MARKER, RELEASE_AWAY);
    ASSERT_FALSE(s.Shape().isEnabled);
    ASSERT_EQ(s.Drag().moveBackHolds.judging, 1);
    // caught again and thrown onto the silhouette before its 0.2 s way home ends
    const double released = s.scene->clock.Time();
    const Vec2 at = cc().GetTransform().Position() - Vec2{0.0f, 1.2f};
    s.DragTo(at, ONTO_SETTLE, 0.05f, 0.0f);
    ASSERT_LT(s.scene->clock.Time() - released, 0.2);
    s.Seconds(0.1f);
    EXPECT_EQ(level->currentCharToBePoseCount, 1);
    EXPECT_EQ(s.Drag().moveBackHolds.judging, 0);
}

// two-character fixture: boy home (-1, -3), girl home (0.3, -3), silhouette centred at (1.2, 2.5)
constexpr Vec2 BOY_AT_HOME{-1.0f, -3.0f};

struct TwoChars : PuzzleLevelTest {
    void SetUp() override { Start("Levels/TwoChars", 55); }
    /// The girl alone on the silhouette in a wrong pose (she stays), then the boy beside her: a rejection of
    /// the boy and both sent home. Returns at the boy's release.
    void OverlapOnTheSilhouette() {
        s.DragTo({0.6f, -3.0f}, {1.9f, 2.5f});
        s.Seconds(0.2f);
        s.DragTo(BOY_AT_HOME, {0.8f, 2.5f});
        ASSERT_EQ(level->currentWrongAnswer, 1);
    }
};

// (b): a send-home stopped after it started, by the snap: it lets its holds go at once, the move-backs it did
// not stop keep theirs to their own end
TEST_F(TwoChars, SnapDuringTheSendHomeGivesTheInputBack) {
    OverlapOnTheSilhouette();
    s.Seconds(0.55f);
    ASSERT_TRUE(s.Drag().isScriptFreeze);
    const MoveBackHolds before = s.Drag().moveBackHolds;
    ASSERT_GE(before.judging, 2) << "both send-homes are under way";
    level->CallBackMultiCharsInChangeZone();
    EXPECT_EQ(s.Drag().moveBackHolds.input, before.input - 1);
    EXPECT_EQ(s.Drag().moveBackHolds.judging, before.judging - 1);
    s.Seconds(0.2f);
    ExpectNothingHeld(s);
    s.Down(BOY_AT_HOME);
    s.Frames(1);
    EXPECT_TRUE(s.Drag().isDragging);
}

// A rejection lets the input go at 80 % of its own way home, the send-homes beside it at their end: the
// input comes back with the last of them, and judging with the send-homes.
TEST_F(TwoChars, OverlappingMoveBacksGiveTheInputBackWhenTheLastEnds) {
    OverlapOnTheSilhouette();
    s.Seconds(0.5f); // the send-homes started at 0.48 s
    EXPECT_GE(s.Drag().moveBackHolds.input, 2);
    s.Seconds(0.15f); // 0.65 s: the rejection nearly home, the send-homes not yet
    EXPECT_TRUE(s.Drag().isScriptFreeze);
    EXPECT_FALSE(s.Shape().isEnabled);
    s.Down(BOY_AT_HOME);
    s.Frames(1);
    EXPECT_FALSE(s.Drag().isDragging);
    s.Up(BOY_AT_HOME);
    s.Seconds(0.1f); // all ended
    ExpectNothingHeld(s);
    EXPECT_TRUE(s.Shape().isEnabled);
    s.Down(BOY_AT_HOME);
    s.Frames(1);
    EXPECT_TRUE(s.Drag().isDragging);
}

} // namespace
} // namespace figura::test
