// Rewarded ads in the running game: the game stands still under them, and a reward acts only on the level
// it was asked for.
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PrefsStore.h"
#include "game/flow/GameController.h"
#include "game/flow/Level.h"
#include "sdk/LocalAdStage.h"
#include "sdk/LocalAnalytics.h"
#include "sdk/ServiceHub.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace figura::test {
namespace {

// Starts each test in level 5, which is also the frontier, so a single advance is visible as a
// stored 6 and a double one as 7.
class AdsInGame : public ::testing::Test {
protected:
    void SetUp() override {
        saveDir = FreshFolder("ads-in-game");
        {
            engine::PrefsStore store(saveDir);
            store.SetInt("FirstOpenKey", 0);
            store.SetInt("BiggestPlayLevelKey", 5);
            store.SetInt("CurrentLevelKey", 5);
        }
        GameFixture::Options o;
        o.saveDir = saveDir;
        game = std::make_unique<GameFixture>(o);
        game->Frames(30);
        Gc().LoadLevel(5);
        game->Frames(30);
        ASSERT_NE(Gc().CurrentLevel(), nullptr);
    }
    void TearDown() override {
        // The game goes before its save folder is deleted, since it works on that folder while it
        // lives.
        game.reset();
        std::filesystem::remove_all(saveDir);
    }
    GameController& Gc() { return *GameController::instance; }
    sdk::LocalAdStage& Stage() { return game->Scene().GetSystem<sdk::ServiceHub>()->AdStage(); }
    // Two frames bring the requested ad on screen, and five more let the reward reach the game. A
    // failed assertion here leaves only this helper, not the calling test.
    void WatchAd() {
        game->Frames(2);
        ASSERT_TRUE(Stage().IsShowing());
        Stage().WatchToEnd();
        game->Frames(5);
    }
    // Returns -1 for a missing key, which no expected level can be confused with.
    int Stored(const char* key) { return engine::PrefsStore::Active()->GetInt(key, -1); }

    std::filesystem::path saveDir;
    std::unique_ptr<GameFixture> game;
};

TEST_F(AdsInGame, ASkipAskedForDuringTheWinSequenceDoesNotAdvanceTwice) {
    Level* level = Gc().CurrentLevel();
    // Making the two counts equal meets the win condition without playing; the level notices it in
    // a later frame, so the loop waits up to 300 frames for isWin.
    level->currentCharToBePoseCount = level->charToBePoseCount;
    for (int i = 0; i < 300 && !level->isWin; ++i) game->Frames(1);
    ASSERT_TRUE(level->isWin);
    ASSERT_EQ(Stored("BiggestPlayLevelKey"), 6);
    Gc().OnSkipLevelButtonClick();
    // Capturing starts before the ad ends because the drop is logged when the reward arrives.
    engine::LogCapture log;
    WatchAd();
    EXPECT_TRUE(log.Contains("skip reward for level 6 dropped"));
    game->Seconds(3.0f);
    EXPECT_EQ(Stored("BiggestPlayLevelKey"), 6);
}

TEST_F(AdsInGame, AHintRewardForALevelThatWasReplacedUnderTheAdIsDropped) {
    Gc().WatchHintVideo();
    game->Frames(2);
    ASSERT_TRUE(Stage().IsShowing());
    // The clock stands still while the ad is up, and the last check makes sure it runs again even
    // though the reward was dropped.
    EXPECT_TRUE(game->Scene().clock.IsPaused());
    Gc().LoadLevel(4); // whatever replaced it while the ad was up
    game->Frames(2);
    Stage().WatchToEnd();
    game->Frames(5);
    const auto& sent = game->Scene().GetSystem<sdk::ServiceHub>()->LocalAnalyticsService().SentEvents();
    EXPECT_TRUE(std::none_of(sent.begin(), sent.end(), [](const auto& e) { return e.name.starts_with("Hint_"); }));
    EXPECT_FALSE(game->Scene().clock.IsPaused());
}

TEST_F(AdsInGame, AHintRewardForTheLevelStillPlayedIsGranted) {
    Gc().WatchHintVideo();
    WatchAd();
    game->Seconds(2.0f); // analytics is ready by now
    const auto& sent = game->Scene().GetSystem<sdk::ServiceHub>()->LocalAnalyticsService().SentEvents();
    // The event name carries the level in two digits, so level 5 gives "Hint_05".
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const auto& e) { return e.name == "Hint_05"; }));
}

} // namespace
} // namespace figura::test
