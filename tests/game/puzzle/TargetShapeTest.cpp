/*
 * Checks how the silhouette judges a released character, first by calling Closeness and
 * ProcessMovement directly, then by dropping the character and letting frames run. Closeness falls
 * from 100 at the settle point to 0 at a distance equal to that of the home, and 80 is the least
 * that places a single character. A placement deactivates the character and counts it towards the
 * win. A rejection stops judging and grabbing until the character has been moved back home, which
 * is why many checks read those flags at chosen times during the move.
 */
#include "ShapeTestScene.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "game/puzzle/ParentHolder.h"

#include <gtest/gtest.h>

namespace figura::test {
namespace {

using engine::Vec2;

// Home is 4 units from the settle point, so 0.04 units cost one point of closeness. The close drop
// is 0.4 off and gets 90; the far one is about 0.85 off and gets 79, just under the 80 needed.
constexpr Vec2 SHAPE_HOME{0.0f, -4.0f};
constexpr Vec2 SETTLE{0.0f, 0.0f};
constexpr Vec2 CLOSE_DROP{0.0f, 0.4f}; // closeness 90
constexpr Vec2 FAR_DROP{0.6f, -0.6f};  // closeness about 79, still over the silhouette

// Positions reached by a tween are compared with a small tolerance, since they come out of float
// interpolation.
bool Near(Vec2 a, Vec2 b, float eps = 1e-3f) { return engine::Distance(a, b) <= eps; }

// Level 1 with its character equipped but not yet dropped. The pointers are borrowed from the
// scene inside `t`.
struct SingleLevel : ::testing::Test {
    void SetUp() override {
        level = t.Load(1);
        ASSERT_NE(level, nullptr);
        t.Equip("Boy", SHAPE_HOME, SETTLE);
        boy = t.Char("Boy");
        shape = t.Shape();
        ASSERT_NE(shape, nullptr);
        frame = shape->shapeFrameImgHolder.Get();
        ASSERT_NE(frame, nullptr);
    }
    ShapeTestScene t;
    Level* level = nullptr;
    CharController* boy = nullptr;
    TargetShape* shape = nullptr;
    engine::SpriteRenderer* frame = nullptr;
};

TEST(TargetShape, ClosenessIsHundredAtTheSettlePointAndZeroAtHome) {
    ShapeTestScene t;
    ASSERT_NE(t.Load(1), nullptr);
    t.Equip("Boy", {20, 0}, {30, 0});
    CharController* cc = t.Char("Boy");
    TargetShape* shape = t.Shape();
    struct Case {
        Vec2 at;
        float g;
    };
    // Home and settle point are 10 units apart, so a unit is worth 10 points: 28 is 2 off and
    // gives 80. At 15 the distance is 15 units, giving 100 - 150 = -50, so the value is not
    // clamped at zero.
    for (const Case& c :
         {Case{{28, 0}, 80}, Case{{27.9f, 0}, 79}, Case{{30, 0}, 100}, Case{{20, 0}, 0}, Case{{15, 0}, -50}})
        EXPECT_NEAR(shape->Closeness(*cc, c.at), c.g, 1e-3f) << c.at.x;
}

TEST(TargetShape, SingleCharacterThresholdDecidesBetweenPlacementAndRejection) {
    struct Case {
        Vec2 at;
        bool placed;
    };
    // 28 sits exactly on the limit of 80 and is still placed, while 27.9 gives 79 and is rejected.
    // Each case gets a scene of its own because a placement or rejection changes the character and
    // the silhouette.
    for (const Case& c : {Case{{28, 0}, true}, Case{{27.9f, 0}, false}, Case{{15, 0}, false}}) {
        ShapeTestScene t;
        Level* level = t.Load(1);
        t.Equip("Boy", {20, 0}, {30, 0}); // home far off the silhouette: only the direct judgement acts
        CharController* cc = t.Char("Boy");
        // Set by hand, since the character is not near the silhouette and no contact would raise
        // it.
        cc->isAroundShapeHolder = true;
        auto* holder = t.Find("Boy/Sensor")->GetComponent<ParentHolder>();
        t.Shape()->ProcessMovement(*holder, *cc, c.at);
        EXPECT_EQ(!cc->isActive, c.placed) << c.at.x;
        EXPECT_EQ(level->currentCharToBePoseCount, c.placed ? 1 : 0) << c.at.x;
        EXPECT_EQ(t.Shape()->isEnabled, c.placed) << c.at.x; // a rejection stops judging for its move-back
    }
}

TEST(TargetShape, HomeEqualToSettlePointLogsOnceAndOnlyAcceptsTheSettlePoint) {
    ShapeTestScene t;
    t.Load(1);
    t.Equip("Boy", {20, 0}, {20, 0});
    // Capturing starts before the first Closeness call, so both calls are covered and the count of
    // 1 proves that the second one stays quiet.
    engine::LogCapture log;
    CharController* cc = t.Char("Boy");
    // The distance from home to settle point is zero here and cannot serve as a divisor, so the
    // result is 100 on the point and 0 elsewhere.
    EXPECT_EQ(t.Shape()->Closeness(*cc, {20, 0}), 100.0f);
    EXPECT_EQ(t.Shape()->Closeness(*cc, {21, 0}), 0.0f);
    EXPECT_EQ(log.Count("home and settle point are the same"), 1u);
}

TEST_F(SingleLevel, WinningPoseReleasedNearTheSettlePointGlidesCountsAndWins) {
    t.Drop("Boy", CLOSE_DROP);
    // Six frames are a tenth of a second: enough for contact and judgement, with the glide checked
    // separately below.
    t.Frames(6);
    EXPECT_TRUE(shape->isClose);
    EXPECT_FALSE(boy->isActive);
    EXPECT_FALSE(boy->Enabled());
    EXPECT_EQ(level->currentCharToBePoseCount, 1);
    EXPECT_EQ(frame->sprite, shape->correctPosWasDropedVisualFeedback);
    // 0.4 of the 4 units from home are left, so 100 - 10 = 90.
    EXPECT_NEAR(shape->currentClossnesObject, 90.0f, 0.01f);
    t.Seconds(0.25f);
    EXPECT_TRUE(Near(boy->Owner().transform.Position(), SETTLE));
    // placed: drawn on top, its body collider and the outline colliders are off
    EXPECT_EQ(boy->Owner().GetComponent<engine::SkeletonAnimation>()->SortingOrder(), 999);
    EXPECT_FALSE(t.Find("Boy/Body")->GetComponent<engine::Collider2D>()->Enabled());
    EXPECT_FALSE(t.Find("Shape/Edge")->GetComponent<engine::EdgeCollider2D>()->Enabled());
    t.Seconds(2.5f);
    EXPECT_TRUE(level->isWin);
}

TEST_F(SingleLevel, WinningPoseFarOffIsSentHomeWithTheWrongPicture) {
    t.Drop("Boy", FAR_DROP);
    t.Frames(6);
    EXPECT_FALSE(shape->isEnabled);
    EXPECT_TRUE(t.Grab()->isScriptFreeze);
    EXPECT_EQ(frame->sprite, shape->wrongPosWasDropedVisualFeedback);
    EXPECT_TRUE(boy->isActive);
    EXPECT_EQ(level->currentCharToBePoseCount, 0);
    // waits 0.5 s where it lies, then 0.2 s home
    t.Seconds(0.4f);
    // Half a second after the drop the character has not moved, because its wait began only with
    // the judgement, some frames later.
    EXPECT_TRUE(Near(boy->Owner().transform.Position(), FAR_DROP));
    t.Seconds(0.35f);
    // 0.85 s after the drop, past the 0.7 s of wait and move together with the frames spent on
    // judging.
    EXPECT_TRUE(Near(boy->Owner().transform.Position(), SHAPE_HOME));
    EXPECT_EQ(frame->sprite, shape->originalSprite);
    EXPECT_TRUE(shape->isEnabled);
    EXPECT_FALSE(t.Grab()->isScriptFreeze);
    EXPECT_FALSE(shape->isMoveBackTweenRunning);
    EXPECT_FALSE(boy->isAroundShapeHolder);
}

TEST_F(SingleLevel, NothingIsJudgedWhileACharacterIsDragged) {
    t.Drop("Boy", CLOSE_DROP);
    // Has to follow Drop, which clears the flag.
    t.Grab()->isDragging = true;
    t.Seconds(0.5f);
    EXPECT_TRUE(boy->isActive);
    // Contact is still tracked during a drag; it is just the judgement that is held back.
    EXPECT_TRUE(boy->isAroundShapeHolder);
    t.Grab()->isDragging = false;
    t.Frames(3);
    EXPECT_FALSE(boy->isActive);
}

TEST_F(SingleLevel, RejectionInterruptingAMoveBackHoldsJudgingUntilItsOwnTweenEnds) {
    t.Drop("Boy", FAR_DROP);
    // Past the half-second wait and before the end of the 0.2 s move, so the character is caught
    // between drop and home.
    t.Seconds(0.55f); // the first move-back is under way
    ASSERT_FALSE(shape->isEnabled);
    const Vec2 stoppedAt = boy->Owner().transform.Position();
    boy->isAroundShapeHolder = true;
    auto* holder = t.Find("Boy/Sensor")->GetComponent<ParentHolder>();
    shape->StartMoveBackTween(*holder, *boy, stoppedAt);
    EXPECT_TRUE(shape->isMoveBackTweenRunning);
    // The first move had less than 0.2 s left and would be home by now. Standing still shows that
    // it was stopped and that the second tween is in its own wait.
    t.Seconds(0.3f);
    EXPECT_TRUE(Near(boy->Owner().transform.Position(), stoppedAt)); // the first one stopped where it was
    EXPECT_TRUE(shape->isMoveBackTweenRunning);
    // 0.75 s after the second start, just past its 0.7 s of wait and move.
    t.Seconds(0.45f);
    EXPECT_FALSE(shape->isMoveBackTweenRunning);
    EXPECT_TRUE(shape->isEnabled);
    EXPECT_FALSE(t.Grab()->isScriptFreeze);
    EXPECT_TRUE(Near(boy->Owner().transform.Position(), SHAPE_HOME));
}

TEST_F(SingleLevel, RejectionTweenStoppedEarlyLeavesNoFlagSet) {
    t.Drop("Boy", FAR_DROP);
    t.Seconds(0.55f);
    boy->isAroundShapeHolder = true;
    auto* holder = t.Find("Boy/Sensor")->GetComponent<ParentHolder>();
    shape->StartMoveBackTween(*holder, *boy, boy->Owner().transform.Position());
    ASSERT_TRUE(shape->isMoveBackTweenRunning);
    t.Seconds(0.1f);
    // No frame runs between this call and the checks, so the flags must be cleared by the stop
    // itself and not by a later tick.
    t.Grab()->moveBackTween.Kill(); // e.g. the change-zone snap of a multi-character level
    EXPECT_FALSE(shape->isMoveBackTweenRunning);
    EXPECT_TRUE(shape->isEnabled);
    EXPECT_FALSE(t.Grab()->isScriptFreeze);
    // and the silhouette judges again: a placement now goes through
    t.Drop("Boy", CLOSE_DROP);
    boy->isAroundShapeHolder = true;
    t.Frames(4);
    EXPECT_FALSE(boy->isActive);
    EXPECT_EQ(level->currentCharToBePoseCount, 1);
}

TEST_F(SingleLevel, CorrectPictureSetDuringTheWrongOneStays) {
    shape->WrongPoseDropedVisaulFeedBack();
    // The wrong picture is still up at this point. Its pending return to the original sprite must
    // not overwrite the correct picture set next.
    t.Seconds(0.2f);
    shape->CorrectPoseDropedVisaulFeedBack();
    t.Seconds(0.5f);
    EXPECT_EQ(frame->sprite, shape->correctPosWasDropedVisualFeedback);
}

TEST_F(SingleLevel, CollisionEffectIsCopiedAndDestroyed) {
    // The second argument delays the copy and the third is its life: absent at 0.1 s, present at
    // 0.2 s, and gone at 0.55 s because 0.167 + 0.3 is about 0.47 s.
    shape->SpawnCharCollisionEffect({0.5f, 0.5f}, 0.167f, 0.3f);
    // A destroyed child may still be in the list, so those are left out of the count.
    auto copies = [&] {
        int n = 0;
        for (engine::GameObject* c : t.Find("Shape")->Children())
            n += c->Name() == "Effect(Clone)" && !c->IsDestroyed();
        return n;
    };
    t.Seconds(0.1f);
    EXPECT_EQ(copies(), 0);
    t.Seconds(0.1f);
    EXPECT_EQ(copies(), 1);
    t.Seconds(0.35f);
    EXPECT_EQ(copies(), 0);
}

/// What a drop ends as, read after it has fully played out.
struct Outcome {
    bool placed;
    Vec2 position;
    float closeness;
    bool enabled;
    bool frozen;
    int count;
};

// Plays one drop in a fresh scene, so runs at different frame rates share nothing. The 1.2 s cover
// the longest course, a rejection with 0.7 s of wait and move, and the values are copied out
// before the scene is destroyed.
Outcome PlayDrop(Vec2 at, float fps) {
    ShapeTestScene t;
    Level* level = t.Load(1);
    t.Equip("Boy", SHAPE_HOME, SETTLE);
    t.Frames(3, fps);
    t.Drop("Boy", at);
    t.Seconds(1.2f, fps);
    CharController* cc = t.Char("Boy");
    return {!cc->isActive,        cc->Owner().transform.Position(), t.Shape()->currentClossnesObject,
            t.Shape()->isEnabled, t.Grab()->isScriptFreeze,         level->currentCharToBePoseCount};
}

TEST(TargetShape, SameDropIsJudgedTheSameAt30And60And144Fps) {
    // One close and one far drop, so both a placement and a rejection are compared. The same 1.2 s
    // take 36 frames at 30 fps, 72 at 60 and 173 at 144.
    for (Vec2 at : {CLOSE_DROP, FAR_DROP}) {
        const Outcome ref = PlayDrop(at, 60.0f);
        for (float fps : {30.0f, 144.0f}) {
            const Outcome o = PlayDrop(at, fps);
            EXPECT_EQ(o.placed, ref.placed) << fps;
            EXPECT_TRUE(Near(o.position, ref.position)) << fps;
            EXPECT_FLOAT_EQ(o.closeness, ref.closeness) << fps;
            EXPECT_EQ(o.enabled, ref.enabled) << fps;
            EXPECT_EQ(o.frozen, ref.frozen) << fps;
            EXPECT_EQ(o.count, ref.count) << fps;
        }
        EXPECT_EQ(ref.placed, at == CLOSE_DROP);
    }
}

} // namespace
} // namespace figura::test
