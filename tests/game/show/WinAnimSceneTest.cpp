// The characters' win and lose animations on the baked levels: the switch of each placed character to its
// "-win" form a level-dependent moment after the win.
#include "engine/core/Scene.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "game/flow/GameController.h"
#include "game/flow/Level.h"
#include "game/flow/SectionSettings.h"
#include "game/show/PlaySingleWinPosAnim.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace figura;
using namespace figura::engine;

namespace {

class WinAnimScene : public ::testing::Test {
protected:
    void SetUp() override { saveDir = test::FreshFolder("win-anim-saves"); }
    void TearDown() override {
        game.reset();
        std::filesystem::remove_all(saveDir);
    }
    /// A returning player opens level `n` from the main menu.
    void Play(int n) {
        {
            PrefsStore store(saveDir);
            store.SetInt(SectionSettings::FirstOpenKey, 0);
            store.SetInt(SectionSettings::BiggestPlayLevelKey, n);
            store.SetInt("CurrentLevelKey", n);
            store.Flush();
        }
        test::GameFixture::Options o;
        o.saveDir = saveDir;
        game = std::make_unique<test::GameFixture>(o);
        game->Frames(3);
        game->TapObject("Main/Canvas/MainMenu/BtnPlay");
        game->Seconds(2.0f);
        ASSERT_NE(Lv(), nullptr);
    }
    Level* Lv() { return GameController::instance->CurrentLevel(); }
    std::vector<SkeletonAnimation*> Skeletons() {
        std::vector<SkeletonAnimation*> out;
        for (const ObjectRef& ref : Lv()->charList) out.push_back(ref.Get()->GetComponent<SkeletonAnimation>());
        return out;
    }
    std::filesystem::path saveDir;
    std::unique_ptr<test::GameFixture> game;
};

bool EndsWithWin(std::string_view name) { return name.size() > 4 && name.substr(name.size() - 4) == "-win"; }

} // namespace

TEST(PlaySingleWinPosAnim, TheDelayTableGivesQuickLevelsTheirShortWait) {
    struct Case {
        int level;
        const char* object;
        float delay;
    };
    const Case cases[] = {{1, "Level_1(Clone)", 0.05f},      {11, "Level_11(Clone)", 0.05f},
                          {12, "Level_12(Clone)", 1.25f},    {20, "Level_20(Clone)", 1.25f},
                          {21, "Level_21(Clone)", 0.05f},    {64, "Level_64(Clone)", 0.05f},
                          {56, "Level_56(Clone)", 1.25f},    {56, "Level_56_Ads(Clone)", 0.05f},
                          {51, "Level_51_Ads(Clone)", 0.05f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(PlaySingleWinPosAnim::WinSwitchDelay(c.level, c.object), c.delay) << c.object;
}

TEST_F(WinAnimScene, AMultiCharacterWinSwitchesEveryCharacterToItsWinFormAfterTheLevelsDelay) {
    struct Case {
        int level;
        float afterCheck; ///< the special win of level 11 triggers 0.1 s after its check
    };
    for (const Case& c : {Case{11, 0.1f + 0.05f}, Case{12, 1.25f}}) {
        SCOPED_TRACE(c.level);
        game.reset();
        saveDir = test::FreshFolder("win-anim-saves");
        Play(c.level);
        Level* lv = Lv();
        const auto skeletons = Skeletons();
        ASSERT_EQ(skeletons.size(), 2u);
        std::vector<std::string> poses;
        for (SkeletonAnimation* s : skeletons) poses.emplace_back(s->CurrentAnimationName());
        lv->currentCharToBePoseCount = lv->charToBePoseCount;
        for (int i = 0; i < 60 && !lv->winGameSequenceRoutine; ++i) game->Frames(1);
        ASSERT_TRUE(lv->winGameSequenceRoutine);
        const double checked = game->Scene().clock.Time();
        double switched = -1;
        for (int i = 0; i < 180 && switched < 0; ++i) {
            game->Frames(1);
            if (EndsWithWin(skeletons[0]->CurrentAnimationName()) && EndsWithWin(skeletons[1]->CurrentAnimationName()))
                switched = game->Scene().clock.Time();
        }
        ASSERT_GT(switched, 0) << "no switch to the win forms";
        EXPECT_NEAR(switched - checked, c.afterCheck, 1.5 / 60.0);
        for (size_t i = 0; i < skeletons.size(); ++i) {
            EXPECT_EQ(skeletons[i]->CurrentAnimationName(), poses[i] + "-win");
            EXPECT_TRUE(skeletons[i]->State()->Current(0)->loop);
        }
    }
}
