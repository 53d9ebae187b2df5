// The characters' win and lose animations on the baked levels: the switch of each placed character to its
// "-win" form a level-dependent moment after the win, the random endings of the boy-and-girl levels, the
// lose screen that comes even when a level's lose handling never ends, and endings configured short.
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "game/flow/GameController.h"
#include "game/flow/Level.h"
#include "game/model/SectionSettings.h"
#include "game/puzzle/CharController.h"
#include "game/show/PlaySingleWinPosAnim.h"
#include "game/show/RandomLoseAnim.h"
#include "game/show/RandomWinAnim.h"
#include "game/show/SpecialAnimRetarget.h"
#include "tests/game/show/ShowScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace figura;
using namespace figura::engine;

namespace {

// Helpers that read the characters' animations and force a loss. They work on the current level,
// so a test calls Play before it uses them.
class WinAnimScene : public test::ShowScene {
protected:
    /// The current animation of the level's character `name`.
    std::string Playing(std::string_view name) {
        // The first character with the name decides. An unknown name gives an empty string, which
        // the tests then fail to find in their animation lists.
        for (const ObjectRef& ref : Lv()->charList)
            if (ref.Get()->Name() == name)
                return std::string(ref.Get()->GetComponent<SkeletonAnimation>()->CurrentAnimationName());
        return "";
    }
    // Fills the wrong answers up to the level's maximum and runs the check at once, so no wrong
    // drop has to be played. The level is not yet lost when this returns: isLose follows only
    // after more frames.
    void Lose() {
        Level* lv = Lv();
        lv->currentWrongAnswer = lv->maxWrongAnswer;
        lv->EvaluateLoseCondition();
    }
    // The result keeps the order of charList, so an index stays with the same character for as
    // long as the list is unchanged.
    std::vector<SkeletonAnimation*> Skeletons() {
        std::vector<SkeletonAnimation*> out;
        for (const ObjectRef& ref : Lv()->charList) out.push_back(ref.Get()->GetComponent<SkeletonAnimation>());
        return out;
    }
};

// The size test keeps `size() - 4` from wrapping round on short names. Being strict, it also turns
// down a bare "-win", which has no pose name in front of it.
bool EndsWithWin(std::string_view name) { return name.size() > 4 && name.substr(name.size() - 4) == "-win"; }

} // namespace

TEST(PlaySingleWinPosAnim, TheDelayTableGivesQuickLevelsTheirShortWait) {
    struct Case {
        int level;
        const char* object;
        float delay;
    };
    // Level 56 is listed twice: "Level_56(Clone)" waits 1.25 s and "Level_56_Ads(Clone)" 0.05 s,
    // so the delay hangs on the object's name as well as on the level number.
    const Case cases[] = {
        {1, "Level_1(Clone)", 0.05f},   {11, "Level_11(Clone)", 0.05f},     {12, "Level_12(Clone)", 1.25f},
        {20, "Level_20(Clone)", 1.25f}, {21, "Level_21(Clone)", 0.05f},     {64, "Level_64(Clone)", 0.05f},
        {56, "Level_56(Clone)", 1.25f}, {56, "Level_56_Ads(Clone)", 0.05f}, {51, "Level_51_Ads(Clone)", 0.05f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(PlaySingleWinPosAnim::WinSwitchDelay(c.level, c.object), c.delay) << c.object;
}

TEST_F(WinAnimScene, AMultiCharacterWinSwitchesEveryCharacterToItsWinFormAfterTheLevelsDelay) {
    struct Case {
        int level;
        float afterCheck; ///< the special win of level 11 triggers 0.1 s after its check
    };
    // Level 11 is due 0.1 + 0.05 = 0.15 s after its check and level 12 after 1.25 s, which covers
    // both a short and a long wait.
    for (const Case& c : {Case{11, 0.1f + 0.05f}, Case{12, 1.25f}}) {
        SCOPED_TRACE(c.level);
        Play(c.level);
        Level* lv = Lv();
        const auto skeletons = Skeletons();
        ASSERT_EQ(skeletons.size(), 2u);
        // The pose names have to be copied before the win, because the switch replaces them and
        // the expected form is the old name plus "-win".
        std::vector<std::string> poses;
        for (SkeletonAnimation* s : skeletons) poses.emplace_back(s->CurrentAnimationName());
        lv->currentCharToBePoseCount = lv->charToBePoseCount;
        // The start of the win routine stands for the moment of the check, and the delay is
        // measured from the clock at that frame.
        for (int i = 0; i < 60 && !lv->winGameSequenceRoutine; ++i) game->Frames(1);
        ASSERT_TRUE(lv->winGameSequenceRoutine);
        const double checked = game->Scene().clock.Time();
        double switched = -1;
        // `switched` stays at -1 until both characters show a win form in the same frame. The
        // limit of 180 frames is 3 s, well beyond the longest delay of 1.25 s.
        for (int i = 0; i < 180 && switched < 0; ++i) {
            game->Frames(1);
            if (EndsWithWin(skeletons[0]->CurrentAnimationName()) && EndsWithWin(skeletons[1]->CurrentAnimationName()))
                switched = game->Scene().clock.Time();
        }
        ASSERT_GT(switched, 0) << "no switch to the win forms";
        // The clock is read only between whole frames, so the measured delay can be off by about
        // one; the tolerance is a frame and a half, 0.025 s.
        EXPECT_NEAR(switched - checked, c.afterCheck, 1.5 / 60.0);
        for (size_t i = 0; i < skeletons.size(); ++i) {
            EXPECT_EQ(skeletons[i]->CurrentAnimationName(), poses[i] + "-win");
            EXPECT_TRUE(skeletons[i]->State()->Current(0)->loop);
        }
    }
}

TEST_F(WinAnimScene, ABoyAndGirlLevelCelebratesWithOneRandomPairOfWinAnimations) {
    Play(14);
    const RandomWinAnim* random = Lv()->Owner().GetComponent<RandomWinAnim>();
    ASSERT_NE(random, nullptr);
    Lv()->currentCharToBePoseCount = Lv()->charToBePoseCount;
    game->Seconds(2.0f); // the check, the win switch (1.25 s), the celebration
    // The two lists are paired by position: the index at which the girl's animation is found must
    // give the boy's.
    const auto& girls = random->winAnimationsGirl;
    const auto at = std::find(girls.begin(), girls.end(), Playing("BaseChar_Girl"));
    ASSERT_NE(at, girls.end()) << Playing("BaseChar_Girl");
    EXPECT_EQ(Playing("BaseChar"), random->winAnimationsBoy[static_cast<size_t>(at - girls.begin())])
        << "the same pick";
}

TEST_F(WinAnimScene, ABoyAndGirlLevelLosesWithOneRandomPairAndItsEndOpensTheLoseScreen) {
    Play(55);
    const RandomLoseAnim* random = Lv()->Owner().GetComponent<RandomLoseAnim>();
    ASSERT_NE(random, nullptr);
    // The capture starts before the loss so that a line from the fallback cannot be missed. That
    // line is what tells the two ways of reaching isLose apart.
    LogCapture log;
    Lose();
    game->Seconds(0.8f); // the lose event at 0.5 s, the girl's defeat loop at 0.65 s, then the pick
    const auto& girls = random->loseAnimationsGirl;
    const auto at = std::find(girls.begin(), girls.end(), Playing("BaseChar_Girl"));
    ASSERT_NE(at, girls.end()) << Playing("BaseChar_Girl");
    EXPECT_EQ(Playing("BaseChar"), random->loseAnimationsBoy[static_cast<size_t>(at - girls.begin())]);
    EXPECT_EQ(Playing("BaseChar_McFriend"), "z-s6-51-2-before-lose") << "the friend keeps his own defeat";
    // Waits at most 4 s more, 4.8 s in all since the loss, which is still short of the 5 s or so
    // at which the fallback steps in.
    for (int i = 0; i < 60 * 4 && !Lv()->isLose; ++i) game->Frames(1);
    EXPECT_TRUE(Lv()->isLose) << "the end of the girl's first loop ends the level";
    EXPECT_FALSE(log.Contains("lose handling did not end")) << "not through the fallback";
}

TEST_F(WinAnimScene, ALevelWhoseLoseHandlingNeverEndsStillReachesTheLoseScreen) {
    Play(5);
    // With the lose event emptied, nothing it would have called can end the level, and only the
    // fallback is left to set isLose.
    Lv()->OnLoseEvent = {};
    LogCapture log;
    Lose();
    // The two waits close in on the fallback's moment: the level is not yet lost at 4.9 s and is
    // lost at 5.1 s.
    game->Seconds(4.9f);
    EXPECT_FALSE(Lv()->isLose);
    game->Seconds(0.2f);
    EXPECT_TRUE(Lv()->isLose);
    EXPECT_EQ(log.Count("lose handling did not end the level"), 1u);
    game->Seconds(1.0f);
    EXPECT_TRUE(game->Scene().FindPath("Main/Canvas/LosePopup")->ActiveInHierarchy());
}

TEST_F(WinAnimScene, EndingsConfiguredShortLogOneLineAndPlayWhatTheyCan) {
    Play(14);
    GameObject& root = Lv()->Owner();
    auto* win = root.GetComponent<RandomWinAnim>();
    auto* lose = root.GetComponent<RandomLoseAnim>();
    ASSERT_TRUE(win && lose);
    struct Case {
        const char* what;
        std::function<void()> run;
        const char* line;
    };
    // The cases share the two components and put nothing back, so their order matters: the second
    // has to fill the girl's list again after the first has cleared it.
    const Case cases[] = {
        {"no girl animations",
         [&] {
             win->winAnimationsGirl.clear();
             win->PlayRandomWinAnimation();
         },
         "no win animations"},
        {"a boy one short",
         [&] {
             // The boy's list is empty, so whichever of the two girl animations is picked, he has
             // none at that index.
             win->winAnimationsGirl = {"z-s2-11-g-win1", "z-s2-11-g-win2"};
             win->winAnimationsBoy = {};
             win->PlayRandomWinAnimation();
         },
         "the boy has no win animation"},
        {"a boy one short of defeats",
         [&] {
             // The girl's defeats stay as the level has them, so only the boy's half of the pair
             // is missing.
             lose->loseAnimationsBoy = {};
             lose->PlayRandomLoseAnimation();
         },
         "the boy has no lose animation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case keeps the lines of the earlier ones out of its count.
        LogCapture log;
        c.run();
        game->Frames(2);
        EXPECT_EQ(log.Count(c.line), 1u);
    }
}

TEST_F(WinAnimScene, AWatcherOfTheGirlsAnimationsMovesForTheFirstIndexOfANameAndSkipsMissingEvents) {
    Play(14);
    CharController* girl = nullptr;
    for (const ObjectRef& ref : Lv()->charList)
        if (ref.Get()->Name() == "BaseChar_Girl") girl = ref.Get()->GetComponent<CharController>();
    ASSERT_NE(girl, nullptr);
    GameObject& prop = game->Scene().CreateObject("Prop", &Lv()->Owner());
    prop.SetActive(false); // configured before it wakes, as a loaded one is
    auto& watch = prop.AddComponent<SpecialAnimRetarget>();
    watch.charController = girl;
    // Three names stand against one position, no rotation and two events, so the lists run out at
    // different indices. The same name sits at 0 and at 2.
    watch.animationNames = {"z-s2-11-g-win1", "z-s2-11-g-lose1", "z-s2-11-g-win1"};
    watch.customPositions = {{1.0f, 2.0f}};
    watch.customRotations = {};
    watch.customAnimationEvents.resize(2);
    prop.SetActive(true);
    game->Frames(2);
    // If a later entry replaced an earlier one, the map would hold 2, an index past the end of
    // customPositions.
    EXPECT_EQ(watch.animationIndexMap.at("z-s2-11-g-win1"), 0) << "the first index of a name wins";
    auto* skeleton = girl->Owner().GetComponent<SkeletonAnimation>();
    skeleton->SetAnimation(0, "z-s2-11-g-win1", true);
    game->Seconds(0.3f);
    EXPECT_NEAR(prop.transform.LocalPosition().x, 1.0f, 1e-3f);
    EXPECT_NEAR(prop.transform.LocalPosition().y, 2.0f, 1e-3f);
    skeleton->SetAnimation(0, "z-s2-11-g-lose1", true); // no position, rotation or event of its own
    game->Seconds(0.3f);
    // Index 1 has no entry in customPositions, so the prop stays where the first animation put it.
    EXPECT_NEAR(prop.transform.LocalPosition().x, 1.0f, 1e-3f);
}
