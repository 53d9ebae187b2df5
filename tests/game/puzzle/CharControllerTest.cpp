/*
 * Covers how a puzzle character changes pose on a tap, hides its marker for a while and reacts to
 * a wrong answer, along with the shuffled pose list behind it. The pose list comes from a data
 * asset that is shared for the run, and its order depends on the level and on an earlier launch.
 * Most character tests load the same one-character level under different numbers, because the
 * rules depend on the level number. Time passes through the test scene's frames and seconds.
 */
#include "engine/core/Log.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "game/model/PrefKeys.h"
#include "game/puzzle/BaseCharDataHolder.h"
#include "tests/game/puzzle/PuzzleTestScene.h"

#include <gtest/gtest.h>

#include <set>

namespace figura::test {
namespace {

using namespace engine;

// Also false when the character has no outline component to refer to.
bool Outlined(const CharController& cc) { return cc.customOutline.Get() && cc.customOutline.Get()->OutlineEnabled(); }

// Entries after the first must all change place. Two entries leave the second with nowhere to go,
// so the list stays as it is. Three have a single outcome: a, b, c becomes a, c, b.
TEST(ShuffleExceptFirst, KeepsTheFirstAndMovesEveryOtherEntry) {
    struct Case {
        std::vector<std::string> list;
    };
    const Case cases[] = {
        {{"a"}}, {{"a", "b"}}, {{"a", "b", "c"}}, {{"p0", "p1", "p2", "p3"}}, {{"0", "1", "2", "3", "4", "5"}}};
    // A fixed seed makes a failing round repeatable.
    Random rng(7);
    for (const Case& c : cases)
        for (int round = 0; round < 20; ++round) {
            std::vector<std::string> l = c.list;
            ShuffleExceptFirst(l, rng);
            ASSERT_EQ(l[0], c.list[0]);
            if (c.list.size() <= 2) EXPECT_EQ(l, c.list);
            else
                for (size_t i = 1; i < l.size(); ++i) EXPECT_NE(l[i], c.list[i]) << "entry " << i << " stayed";
            // Compares contents regardless of order, so a lost or doubled entry shows up.
            EXPECT_EQ(std::multiset<std::string>(l.begin(), l.end()),
                      std::multiset<std::string>(c.list.begin(), c.list.end()));
        }
}

TEST(BaseCharDataHolder, OneSharedAssetPerPathForTheWholeRun) {
    PuzzleTestScene s;
    auto a = BaseCharDataHolder::Load(*s.assets, "Chars/Data/Boy_L55");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->fixedPosOfThisChar, (Vec2{-1.0f, -3.0f}));
    Random draws;
    a->ShuffleAnimationList(draws);
    const auto shuffled = a->animationListHolder;
    // Dropping the handle before the release means that the test itself no longer keeps the asset
    // alive. Finding the same shuffled order afterwards shows that the asset was kept and not read
    // again from its file.
    a.reset();
    s.assets->ReleaseUnused(); // what a level change does
    auto b = BaseCharDataHolder::Load(*s.assets, "Chars/Data/Boy_L55");
    EXPECT_EQ(b->animationListHolder, shuffled);
    EXPECT_EQ(b->animationListHolder[1], "z-s6-55-1-p2");
}

TEST(BaseCharDataHolder, BadFileGivesOneLineAndNoAsset) {
    LogCapture log;
    // A string stands where a position belongs. The load gives up with null, and its one log line
    // names both the asset and the field.
    EXPECT_EQ(BaseCharDataHolder::FromJson(nlohmann::json::parse(R"({"version": 1, "fixedPosOfThisChar": "x"})"),
                                           "Chars/Data/Bad"),
              nullptr);
    EXPECT_EQ(log.Count("Chars/Data/Bad: fixedPosOfThisChar"), 1u);
}

TEST(CharController, TapInChangeZoneCyclesShuffledPosesAndOutsideDoesNothing) {
    PuzzleTestScene s;
    // Must be set before the level loads, since the order is settled by then.
    s.prefs->SetInt(PrefKeys::LevelLaunched(5), 1); // second launch of a level from 4 on: shuffled
    s.LoadLevel("Levels/OneChar", 5);
    s.Frames(5);
    CharController& cc = s.Char();
    ASSERT_TRUE(cc.canChange);
    // An exact order can be expected without a seed: three poses with the first one fixed can only
    // become p0, p2, p1.
    EXPECT_EQ(cc.posAnimNameHolderList, (std::vector<std::string>{"z-s1-05-1-p0", "z-s1-05-1-p2", "z-s1-05-1-p1"}));
    std::vector<std::string> seen;
    // The first pose is already showing, so the first tap goes to the second entry. The third tap
    // is back at p0 and the fourth starts the round again with p2.
    for (int i = 0; i < 4; ++i) {
        s.Tap(NEAR_MARKER);
        seen.push_back(cc.currentAnimName);
        EXPECT_EQ(cc.SkeletonAnim()->CurrentAnimationName(), cc.currentAnimName);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"z-s1-05-1-p2", "z-s1-05-1-p1", "z-s1-05-1-p0", "z-s1-05-1-p2"}));
    EXPECT_TRUE(cc.eventTriggered);
    EXPECT_TRUE(Outlined(cc));

    // outside every change zone a tap does nothing (after the last drop's move home)
    s.Seconds(0.3f);
    cc.GetTransform().SetPosition({1.0f, 0.0f});
    s.Frames(3);
    ASSERT_FALSE(cc.canChange);
    // Taps just above the character's own grab point, so it is the lack of a change zone that
    // stops the pose from changing, not a tap far from the character.
    s.Tap(cc.GrabPoint() + Vec2{0.0f, 0.3f});
    EXPECT_EQ(cc.currentAnimName, "z-s1-05-1-p2");
}

TEST(CharController, FirstLaunchOrEarlyLevelKeepsAuthoredOrder) {
    // Each case lacks one condition for shuffling: level 3 was launched before but is too early,
    // level 5 is late enough but on its first launch.
    for (int level : {3, 5}) {
        PuzzleTestScene s;
        if (level == 3) s.prefs->SetInt(PrefKeys::LevelLaunched(3), 1);
        s.LoadLevel("Levels/OneChar", level);
        s.Frames(2);
        EXPECT_EQ(s.Char().posAnimNameHolderList[1], "z-s1-05-1-p1") << "level " << level;
    }
}

TEST(CharController, SecondHideWithinHalfASecondDoesNotRestartTheTimer) {
    PuzzleTestScene s;
    s.LoadLevel("Levels/OneChar", 5);
    s.Frames(2);
    CharController& cc = s.Char();
    GameObject* marker = cc.holdingEffect.Get();
    cc.DisableHoldingEffectForXSeconds();
    EXPECT_FALSE(marker->ActiveSelf());
    s.Seconds(0.3f);
    cc.DisableHoldingEffectForXSeconds();
    // This is 0.55 s after the first hide, so its half second is over. Had the second call
    // restarted the timer, the marker would stay hidden until 0.8 s.
    s.Seconds(0.25f);
    EXPECT_TRUE(marker->ActiveSelf());
    EXPECT_FALSE(cc.isHoldingEffectDisabled);
    cc.DisableHoldingEffect();
    cc.DisableHoldingEffectForXSecondsCustom();
    s.Seconds(0.1f);
    EXPECT_FALSE(marker->ActiveSelf()); // hidden for good
}

TEST(CharController, WrongReactionPlaysLoseVariantThenReturnsToThePose) {
    PuzzleTestScene s;
    Level& level = s.LoadLevel("Levels/OneChar", 5);
    s.Frames(2);
    CharController& cc = s.Char();
    SkeletonAnimation* skel = cc.SkeletonAnim();
    cc.PlayCurrentAnimWrongVariant();
    EXPECT_EQ(skel->CurrentAnimationName(), "z-s1-05-1-p0-lose");
    EXPECT_EQ(level.currentWrongAnswer, 1);
    // a second wrong answer during the reaction keeps the real pose
    s.Seconds(0.2f);
    // The pose showing now is already the lose variant. If it were taken as the pose to return to,
    // the character would end up on p0-lose instead of p0.
    cc.PlayCurrentAnimWrongVariant();
    EXPECT_EQ(skel->CurrentAnimationName(), "z-s1-05-1-p0-lose");
    s.Seconds(0.5f);
    EXPECT_EQ(skel->CurrentAnimationName(), "z-s1-05-1-p0");
    EXPECT_TRUE(skel->State()->Current(0)->loop);
    EXPECT_TRUE(Outlined(cc));
    // Both calls count as wrong answers, even though the second fell within the first reaction.
    EXPECT_EQ(level.currentWrongAnswer, 2);
}

TEST(CharController, LevelSixLoseVariantReturnsUnlooped) {
    PuzzleTestScene s;
    s.LoadLevel("Levels/OneChar", 6);
    s.Frames(2);
    CharController& cc = s.Char();
    SkeletonAnimation* skel = cc.SkeletonAnim();
    // Starting on a lose pose makes the reaction look for a name ending in "-lose-lose", which
    // does not exist. The character still returns to the plain pose within a frame, and here
    // without looping.
    skel->SetAnimation(0, "z-s1-06-1-p2-lose", true);
    LogCapture log;
    cc.PlayCurrentAnimWrongVariant();
    s.Frames(1);
    EXPECT_TRUE(log.Contains("Animation not found: z-s1-06-1-p2-lose-lose"));
    EXPECT_EQ(skel->CurrentAnimationName(), "z-s1-06-1-p2");
    EXPECT_FALSE(skel->State()->Current(0)->loop);
}

TEST(CharController, NoReactionPoseCostsALifeWithoutPlaying) {
    PuzzleTestScene s;
    Level& level = s.LoadLevel("Levels/OneChar", 1);
    s.Frames(2);
    CharController& cc = s.Char();
    cc.SkeletonAnim()->SetAnimation(0, "z-s1-01-1-be-lose", true);
    // Switched on first, so that finding it off below shows that the wrong answer cleared it.
    cc.OutlineStatus(true);
    cc.PlayCurrentAnimWrongVariant();
    // Longer than the reaction takes in the tests above, so a late change of pose would be
    // noticed.
    s.Seconds(1.5f);
    EXPECT_EQ(cc.SkeletonAnim()->CurrentAnimationName(), "z-s1-01-1-be-lose");
    EXPECT_FALSE(Outlined(cc));
    EXPECT_EQ(level.currentWrongAnswer, 1);
}

} // namespace
} // namespace figura::test
