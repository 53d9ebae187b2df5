/*
 * Plays out dragging with two characters on one level: which one a press picks up, and what
 * becomes of it when it is dropped. A drop inside the silhouette in the wrong pose may stay, be
 * sent home alone or send both home, depending on the level number, earlier placements and
 * overlap. Characters left inside are kept in the shape's list, which the fixture reads through
 * Listed. While a rejection runs, the drag script is frozen, and the tests wait for it to be
 * released.
 */
#include "engine/core/Log.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "tests/game/puzzle/PuzzleTestScene.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace figura::test {
namespace {

using namespace engine;

// two-character fixture: boy home (-1, -3) with a wide collider, girl home (0.3, -3), sensors of radius 0.9
constexpr Vec2 BOY_HOME{-1.0f, -3.0f};
constexpr Vec2 GIRL_HOME{0.3f, -3.0f};

struct TwoCharLevel : ::testing::Test {
    PuzzleTestScene s;
    Level* level = nullptr;
    // The same prefab is loaded under different numbers, because the number selects the drop
    // rules. A few frames let it settle before the first press.
    void Load(int id) {
        level = &s.LoadLevel("Levels/TwoChars", id);
        s.Frames(5);
    }
    CharController& boy() { return s.Char("BaseChar"); }
    CharController& girl() { return s.Char("BaseChar_Girl"); }
    [[nodiscard]] bool Listed(const CharController& cc) {
        const auto& l = s.Shape().objectInsideShapeWithoutEdgeTouchHolder;
        return std::find(l.begin(), l.end(), cc.Owner().Ref()) != l.end();
    }
    static float MarkerRadius(CharController& cc) {
        return cc.holdingEffect.Get()->GetComponent<CircleCollider2D>()->radius;
    }
};

TEST_F(TwoCharLevel, PoseListsComeFromTheDataAssets) {
    Load(55);
    EXPECT_EQ(boy().posAnimNameHolderList, (std::vector<std::string>{"z-s6-55-1-p0", "z-s6-55-1-p1", "z-s6-55-1-p2"}));
}

TEST_F(TwoCharLevel, NearestSensorCentreIsGrabbedAndSelected) {
    Load(55);
    // only the boy's collider lies under the press, but the girl's sensor centre is nearer
    s.Down({-0.3f, -3.0f});
    s.Frames(1);
    // The press is 0.7 from the boy's home and 0.6 from the girl's, so nearness decides against
    // the collider that was actually hit.
    EXPECT_EQ(s.Drag().grabbedObjectTransform, girl().Owner().Ref());
    EXPECT_EQ(s.Drag().closeClickObj, girl().Owner().Ref());
    EXPECT_TRUE(girl().customOutline.Get()->OutlineEnabled());
    EXPECT_FALSE(boy().customOutline.Get()->OutlineEnabled());
    // The selected character is drawn in front of the other one.
    EXPECT_EQ(girl().SkeletonAnim()->SortingOrder(), 2023);
    EXPECT_EQ(boy().SkeletonAnim()->SortingOrder(), 2020);
    EXPECT_EQ(MarkerRadius(girl()), GrabAndMove::SELECTED_MARKER_RADIUS);
    EXPECT_EQ(MarkerRadius(boy()), GrabAndMove::OTHER_MARKER_RADIUS);
}

TEST_F(TwoCharLevel, PlacedCharacterIsNotPickedUp) {
    // the girl starts in her winning pose and settles at (1.8, 1.8), just above the boy's home (1.8, -0.6); her
    // sensor stays on, her body collider goes off
    level = &s.LoadLevel("Levels/PlacedBeside", 55);
    s.Frames(5);
    s.DragTo({-1.5f, -3.0f}, {1.8f, 1.8f});
    s.Seconds(0.4f);
    // These two checks make sure that the girl really counts as placed. Otherwise the press below
    // would prove nothing.
    ASSERT_EQ(level->currentCharToBePoseCount, 1);
    ASSERT_FALSE(girl().isActive);
    // on the boy's body, nearer the placed girl's sensor centre than his own
    const Vec2 press{1.8f, 1.0f};
    // The press is 0.8 from the girl and 1.6 from the boy. By distance alone she would be picked
    // up, so being placed must rule her out.
    ASSERT_LT(Distance(press, girl().GetTransform().Position()), Distance(press, boy().GetTransform().Position()));
    s.Down(press);
    s.Frames(1);
    EXPECT_EQ(s.Drag().grabbedObjectTransform, boy().Owner().Ref());
    EXPECT_TRUE(s.Drag().isDragging);
    s.Move({1.8f, 0.0f});
    s.Frames(1);
    ExpectNear(girl().GetTransform().Position(), {1.8f, 1.8f}); // stays placed
}

TEST_F(TwoCharLevel, WrongPoseAloneWithOutlineFreeStaysOnLevelFive) {
    Load(5);
    s.DragTo(BOY_HOME, {1.2f, 2.5f});
    ASSERT_TRUE(boy().isAroundShapeHolder);
    // Long enough for a rejected character to be back home, as the level 11 case shows, so still
    // being here means that the drop was accepted.
    s.Seconds(0.8f);
    EXPECT_EQ(level->currentWrongAnswer, 0);
    EXPECT_TRUE(Listed(boy()));
    EXPECT_EQ(s.Drag().grabbedObjectTransform, boy().Owner().Ref());
    ExpectNear(boy().GetTransform().Position(), {1.2f, 2.5f});
    // picking it up takes it out of the list
    s.Down({1.2f, 2.5f});
    s.Frames(1);
    EXPECT_FALSE(Listed(boy()));
}

TEST_F(TwoCharLevel, WrongPoseOnLevelElevenAfterAPlacementIsRejected) {
    Load(11);
    // Set by hand in place of a real earlier placement, which is what turns the same drop into a
    // wrong answer.
    level->currentCharToBePoseCount = 1;
    LogCapture log;
    s.DragTo(BOY_HOME, {1.2f, 2.5f});
    EXPECT_TRUE(log.Contains("level-11"));
    EXPECT_EQ(level->currentWrongAnswer, 1);
    EXPECT_TRUE(s.Drag().isScriptFreeze);
    EXPECT_FALSE(s.Drag().grabbedObjectTransform);
    // The way home takes less than this, and the input freeze must end with it.
    s.Seconds(0.8f);
    ExpectNear(boy().GetTransform().Position(), BOY_HOME);
    EXPECT_FALSE(Listed(boy()));
    EXPECT_FALSE(s.Drag().isScriptFreeze);
}

TEST_F(TwoCharLevel, SnapDuringARejectionGivesTheInputBack) {
    Load(11);
    level->currentCharToBePoseCount = 1;
    s.DragTo(BOY_HOME, {1.2f, 2.5f});
    ASSERT_TRUE(s.Drag().isScriptFreeze);
    s.Seconds(0.3f);
    // Arrives in the middle of the way home. The freeze must still be lifted, or no character
    // could be picked up again.
    level->CallBackMultiCharsInChangeZone();
    s.Seconds(0.4f);
    EXPECT_FALSE(s.Drag().isScriptFreeze);
    EXPECT_FALSE(s.Drag().moveBackTween.IsNull());
    s.Down(BOY_HOME);
    s.Frames(1);
    EXPECT_TRUE(s.Drag().isDragging);
}

TEST_F(TwoCharLevel, OverlappingWrongPoseOnLevel55SendsEveryoneHome) {
    Load(55);
    s.DragTo({0.6f, -3.0f}, {1.9f, 2.5f}); // the girl, wrong pose, alone: she stays
    ASSERT_TRUE(Listed(girl()));
    ASSERT_EQ(level->currentWrongAnswer, 0);
    s.Seconds(0.2f);
    // Capturing starts after the girl's drop, so the lines below belong to the boy's.
    LogCapture log;
    s.DragTo(BOY_HOME, {0.8f, 2.5f});
    EXPECT_TRUE(log.Contains("newRule 2"));
    EXPECT_TRUE(log.Contains("Char collide effect"));
    // Both characters go home, but the overlap costs a single wrong answer.
    EXPECT_EQ(level->currentWrongAnswer, 1);
    s.Seconds(0.25f);
    EXPECT_NE(s.scene->Find("Effect(Clone)"), nullptr);
    // By now both are home, the list is empty, and input and silhouette are back on. A character
    // left in the list would still count as standing inside.
    s.Seconds(1.0f);
    ExpectNear(boy().GetTransform().Position(), BOY_HOME);
    ExpectNear(girl().GetTransform().Position(), GIRL_HOME);
    EXPECT_TRUE(s.Shape().objectInsideShapeWithoutEdgeTouchHolder.empty());
    EXPECT_FALSE(s.Drag().isScriptFreeze);
    EXPECT_TRUE(s.Shape().isEnabled);
}

TEST_F(TwoCharLevel, RightPoseReleasedAwayGoesHomeWithTheSilhouetteOff) {
    Load(55);
    // Sets the pose name directly instead of tapping through the poses.
    boy().currentAnimName = "z-s6-55-1-p2";
    s.DragTo(BOY_HOME, {-1.0f, 0.0f});
    // The silhouette goes off as soon as the character is released and is on again once it is
    // home.
    EXPECT_FALSE(s.Shape().isEnabled);
    s.Seconds(0.25f);
    EXPECT_TRUE(s.Shape().isEnabled);
    ExpectNear(boy().GetTransform().Position(), BOY_HOME);
}

} // namespace
} // namespace figura::test
