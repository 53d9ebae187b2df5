// The rating question after won levels, played through the real scene: the autoplayer wins the level with
// pointer events, then the test taps the popup's stars and buttons.
#include "game/select/RatePopup.h"

#include "app/Autoplay.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Image.h"
#include "game/flow/GameController.h"
#include "game/flow/Level.h"
#include "game/flow/UIController.h"
#include "game/flow/WinPopup.h"
#include "game/model/PrefKeys.h"
#include "game/model/SectionSettings.h"
#include "game/select/LevelCellView.h"
#include "game/select/RateController.h"
#include "sdk/ServiceHub.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace figura {
namespace {

using namespace engine;
namespace fs = std::filesystem;

constexpr const char* POPUP = "Main/Canvas/RatePopup";

class RateFlow : public ::testing::Test {
protected:
    void TearDown() override {
        game.reset();
        if (!saveDir.empty()) fs::remove_all(saveDir);
    }
    /// A returning player whose frontier is `level`.
    void StartAt(int level) {
        if (saveDir.empty()) {
            saveDir = test::FreshFolder("rate-saves");
            PrefsStore store(saveDir);
            store.SetInt(SectionSettings::FirstOpenKey, 0);
            store.Flush();
        }
        test::GameFixture::Options o;
        o.saveDir = saveDir;
        game = std::make_unique<test::GameFixture>(o);
        game->Frames(2);
        game->Scene().GetSystem<sdk::ServiceHub>()->Urls().SetLauncher([this](const std::vector<std::string>& argv) {
            opened.push_back(argv.back());
            return true;
        });
        player = std::make_unique<Autoplay>(game->App());
        (void)level;
    }
    void Win(int level) {
        SectionSettings::SetBiggestPlayLevel(std::max(level, SectionSettings::BiggestPlayLevel()));
        const Autoplay::LevelResult r = player->PlayLevel(level);
        ASSERT_TRUE(r.won) << Autoplay::Describe(r);
    }
    bool PopupShown() {
        GameObject* p = game->Scene().FindPath(POPUP);
        return p && p->ActiveInHierarchy();
    }
    int Stored(std::string_view key) { return PrefsStore::Active()->GetInt(key, -1); }
    int LitStars() {
        int lit = 0;
        for (const auto& ref : RateController::instance->ratePopup.Get()->startsImg)
            if (Image* img = ref.Get(); img && img->Enabled()) ++lit;
        return lit;
    }

    fs::path saveDir;
    std::unique_ptr<test::GameFixture> game;
    std::unique_ptr<Autoplay> player;
    std::vector<std::string> opened;
};

TEST_F(RateFlow, WinningLevelSixAsksAfterThreeQuartersOfASecondAndFiveStarsRateOnTheStorePage) {
    StartAt(6);
    Win(6); // returns as the win popup opens
    game->Seconds(0.6f);
    EXPECT_FALSE(PopupShown()) << "checked 0.25 s after the win popup opens, shown 0.5 s after that";
    game->Seconds(0.2f);
    ASSERT_TRUE(PopupShown());
    EXPECT_EQ(Stored(RateController::RateLevelKey), 6) << "the level just won, not the next one";

    game->TapObject(std::string(POPUP) + "/Container/BtnClose");
    game->Seconds(0.3f);
    EXPECT_TRUE(PopupShown()) << "a close while the box still appears is ignored";

    game->Seconds(0.8f);
    game->TapObject(std::string(POPUP) + "/Container/Stars/Star5");
    EXPECT_EQ(LitStars(), 5);
    EXPECT_EQ(Stored(RateController::IsGoodRateGivenKey), 1);
    EXPECT_TRUE(opened.empty()) << "the store page opens half a second after the tap";
    game->Seconds(0.6f);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("id="), std::string::npos) << opened[0];
    EXPECT_EQ(Stored(RateController::HasRateKey), 1);
    EXPECT_FALSE(PopupShown());

    // after a good rating no later level asks again, and the choice survives a restart
    game.reset();
    StartAt(16);
    Win(16);
    game->Seconds(1.5f);
    EXPECT_FALSE(PopupShown());
}

TEST_F(RateFlow, ThreeStarsCloseWithThanksAndTheNextListedLevelAsksAgain) {
    StartAt(6);
    Win(6);
    game->Seconds(1.9f); // shown at 0.75 s; closing allowed a second later
    ASSERT_TRUE(PopupShown());
    game->TapObject(std::string(POPUP) + "/Container/Stars/Star3");
    test::KeepPicture(game->App(), "rate-popup-three-stars.png");
    game->TapObject(std::string(POPUP) + "/Container/Stars/Star5"); // a second tap changes nothing
    EXPECT_EQ(LitStars(), 3);
    game->Seconds(0.6f);
    EXPECT_FALSE(PopupShown());
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(Stored(RateController::IsGoodRateGivenKey), 0);
    EXPECT_EQ(Stored(RateController::NoGoodRateCountKey), 1);
    EXPECT_EQ(Stored(RateController::HasRateKey), -1);

    struct Case {
        int level;
        bool asks;
    };
    // 7 is not a rating level, a replay of 6 was offered already, 16 is the next one
    for (const Case c : {Case{7, false}, Case{6, false}, Case{16, true}}) {
        SCOPED_TRACE(c.level);
        Win(c.level);
        game->Seconds(0.9f);
        EXPECT_EQ(PopupShown(), c.asks);
        if (PopupShown()) {
            game->Seconds(1.0f);
            game->TapObject(std::string(POPUP) + "/Container/BtnClose");
            game->Seconds(0.2f);
            EXPECT_FALSE(PopupShown());
        }
    }
    EXPECT_EQ(Stored(RateController::RateLevelKey), 16);
}

} // namespace
} // namespace figura

namespace figura {
namespace {

// The dim panel behind popups: a fade-in started while a fade-out still runs keeps the panel shown.
TEST(DimPanel, AFadeInDuringAFadeOutIsNotUndoneWhenTheFadeOutEnds) {
    test::GameFixture game;
    game.Frames(2);
    UIController* ui = UIController::instance;
    ASSERT_NE(ui, nullptr);
    ui->FadeInPanel();
    game.Seconds(0.3f);
    ui->FadeOutPanel();
    game.Frames(3);
    ui->FadeInPanel();
    game.Seconds(0.5f);
    Image* panel = ui->panelPopup.Get();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->Owner().ActiveSelf());
    EXPECT_NEAR(panel->Alpha(), 190.0f / 255.0f, 1e-3f);
}

// An advertisement-unlocked level 70 won from beyond the frontier records level 70 as won, not level 69.
TEST(WinStatus, WinningAnUnlockedLastLevelRecordsThatLevel) {
    const fs::path saveDir = test::FreshFolder("rate-saves");
    {
        PrefsStore store(saveDir);
        store.SetInt(SectionSettings::FirstOpenKey, 0);
        store.SetInt(SectionSettings::BiggestPlayLevelKey, 40);
        store.SetInt(PrefKeys::LevelUnlockedByAds(70), 1);
        store.Flush();
    }
    {
        test::GameFixture::Options o;
        o.saveDir = saveDir;
        test::GameFixture game(o);
        Autoplay quiet(game.App()); // no advertisements in the way
        game.Frames(2);
        GameController* gc = GameController::instance;
        ASSERT_NE(gc, nullptr);
        LevelCellView::StartLevel(70);
        gc->isAdUnlockedLevel = true; // as a tap on the unlocked cell sets it
        game.Frames(2);
        Level* level = gc->CurrentLevel();
        ASSERT_NE(level, nullptr);
        level->currentCharToBePoseCount = level->charToBePoseCount;
        for (int i = 0; i < 600 && !(UIController::instance->winPopup.Get()->Owner().ActiveInHierarchy()); ++i)
            game.Frames(1);
        EXPECT_EQ(gc->wonLevelID, 70);
        game.Seconds(2.0f);
        game.TapObject("Main/Canvas/WinPopup/Container/Buttons/BtnLevels");
        game.Seconds(1.0f);
        EXPECT_EQ(PrefsStore::Active()->GetInt(PrefKeys::LevelWinStatus(70), 0), 1);
        EXPECT_FALSE(PrefsStore::Active()->HasKey(PrefKeys::LevelWinStatus(69)));
    }
    fs::remove_all(saveDir);
}

} // namespace
} // namespace figura
