// A new player's first minute, played through driver commands: no interstitial covers the screen before
// the pacing time has passed, whatever moments ask for one; a rewarded unlock still works at once.
#include "app/Driver.h"
#include "engine/assets/Assets.h"
#include "engine/core/Scene.h"
#include "game/select/LevelCellView.h"
#include "tests/app/driver/DriverTestScene.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace figura::test {
namespace {

using nlohmann::json;

class DriverAds : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Assets probe(FIGURA_DATA_DIR);
        if (!probe.Exists("Scenes/Main") || !probe.Exists("Levels/Level_3"))
            GTEST_SKIP() << "the baked game is not in " << FIGURA_DATA_DIR;
        game = std::make_unique<GameFixture>();
        driver = std::make_unique<Driver>(game->App());
    }
    json Do(const json& c) { return Answer(*driver, c.dump()); }
    /// Runs `seconds` in steps, failing if an interstitial is ever on screen.
    void WaitWithoutInterstitial(double seconds) {
        for (double t = 0.0; t < seconds; t += 0.25) {
            Do({{"cmd", "wait"}, {"seconds", 0.25}});
            const json s = Do({{"cmd", "adnet"}});
            ASSERT_TRUE(s["overlay"].is_null() || s["overlay"]["format"] != "INTER") << "at " << Time() << " s";
        }
    }
    double Time() { return game->Scene().clock.Time(); }
    /// The path of the level list's button showing `level`, or "".
    std::string CellPath(int level) {
        const json found = Do({{"cmd", "find"}, {"component", "LevelCellView"}});
        for (const json& o : found["objects"]) {
            engine::GameObject* obj = game->Scene().FindPath(o["path"].get<std::string>());
            auto* cell = obj ? obj->GetComponent<LevelCellView>() : nullptr;
            if (cell && cell->ID == level && o["active"] == true) return o["path"];
        }
        return "";
    }

    std::unique_ptr<GameFixture> game;
    std::unique_ptr<Driver> driver;
};

TEST_F(DriverAds, ANewPlayerSeesNoInterstitialBeforeThePacingTimeHasPassed) {
    WaitWithoutInterstitial(2.0); // a first launch opens level 1
    ASSERT_EQ(Do({{"cmd", "tap"}, {"bound", "GamePlay.OnClickSelectLevel"}})["ok"], true);
    WaitWithoutInterstitial(2.0);
    const std::string locked = CellPath(3);
    ASSERT_FALSE(locked.empty()) << "level 3 shows in the list";
    ASSERT_EQ(Do({{"cmd", "tap"}, {"path", locked}})["ok"], true);
    Do({{"cmd", "wait"}, {"seconds", 0.2}});
    const json rewarded = Do({{"cmd", "adnet"}});
    ASSERT_FALSE(rewarded["overlay"].is_null()) << "the locked level asks for a rewarded ad";
    EXPECT_EQ(rewarded["overlay"]["format"], "REWARDED");
    EXPECT_EQ(rewarded["paused"], true) << "the game stands still under it";
    const double frozen = Time();
    Do({{"cmd", "wait"}, {"seconds", 1.0}});
    EXPECT_EQ(Time(), frozen);
    ASSERT_EQ(Do({{"cmd", "ad"}, {"action", "watch"}})["ended"], "watched");
    const double rewardedEnded = Time();
    WaitWithoutInterstitial(3.0); // the level chosen in the list is an interstitial moment
    EXPECT_EQ(Do({{"cmd", "prefs"}})["prefs"].value("Level_3_UnlockedByAds", 0), 1);
    WaitWithoutInterstitial(5.0); // the player plays a while
    ASSERT_EQ(Do({{"cmd", "tap"}, {"bound", "GamePlay.OnClickSelectLevel"}})["ok"], true);
    WaitWithoutInterstitial(3.0); // leaving level 3 for the list is one too
    ASSERT_LT(Time(), 30.0) << "everything above happened within the pacing time";

    // once the pacing time has passed (counted from the close of the last full-screen ad) a moment shows one
    ASSERT_EQ(Do({{"cmd", "wait"}, {"seconds", rewardedEnded + 31.0 - Time()}})["ok"], true);
    const std::string open = CellPath(1);
    ASSERT_FALSE(open.empty());
    const json tap = Do({{"cmd", "tap"}, {"path", open}});
    ASSERT_EQ(tap["ok"], true) << tap.dump();
    bool interstitial = false;
    for (int i = 0; i < 20 && !interstitial; ++i) {
        Do({{"cmd", "wait"}, {"seconds", 0.1}});
        const json s = Do({{"cmd", "adnet"}});
        interstitial = !s["overlay"].is_null() && s["overlay"]["format"] == "INTER";
    }
    EXPECT_TRUE(interstitial);
}

} // namespace
} // namespace figura::test
