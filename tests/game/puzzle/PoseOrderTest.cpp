// The order the poses come in on a level played before: drawn afresh per launch and per character, and the
// same again for the same seed.
#include "engine/prefs/PrefsStore.h"
#include "game/flow/GameController.h"
#include "game/flow/Level.h"
#include "game/model/SectionSettings.h"
#include "game/puzzle/CharController.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace figura::test {
namespace {

using Order = std::vector<std::string>;

/// The real game on a returning player's store where level `n` has been launched before.
class PoseOrder : public ::testing::Test {
protected:
    void TearDown() override {
        game.reset();
        if (!saveDir.empty()) std::filesystem::remove_all(saveDir);
    }
    void Boot(int n, unsigned long long seed) {
        game.reset();
        if (!saveDir.empty()) std::filesystem::remove_all(saveDir);
        saveDir = FreshFolder("pose-order-saves");
        {
            engine::PrefsStore store(saveDir);
            store.SetInt(SectionSettings::FirstOpenKey, 0);
            store.SetInt(SectionSettings::BiggestPlayLevelKey, n);
            store.SetInt("CurrentLevelKey", n);
            store.SetInt("LevelLaunched_" + std::to_string(n), 1);
            store.Flush();
        }
        GameFixture::Options o;
        o.saveDir = saveDir;
        o.seed = seed;
        game = std::make_unique<GameFixture>(o);
        game->Frames(3);
        game->TapObject("Main/Canvas/MainMenu/BtnPlay");
        game->Seconds(1.0f);
    }
    /// Each character's poses, as positions in its authored order ("...-p2" is 2).
    std::vector<Order> Orders() {
        std::vector<Order> out;
        Level* level = GameController::instance->CurrentLevel();
        if (!level) return out;
        std::vector<CharController*> chars;
        level->Owner().GetComponentsInChildren(chars, true);
        for (CharController* cc : chars) {
            Order o;
            for (const std::string& name : cc->posAnimNameHolderList) o.push_back(name.substr(name.rfind('-') + 1));
            out.push_back(o);
        }
        return out;
    }
    /// The level again, as a replay loads it.
    void Relaunch(int n) {
        GameController::instance->LoadLevel(n);
        game->Frames(3);
    }

    std::filesystem::path saveDir;
    std::unique_ptr<GameFixture> game;
};

TEST_F(PoseOrder, LaterLaunchesOfALevelDoNotAllRepeatOneOrder) {
    Boot(7, 0x5eed);
    std::vector<std::vector<Order>> launches{Orders()};
    for (int i = 0; i < 3; ++i) {
        Relaunch(7);
        launches.push_back(Orders());
    }
    ASSERT_EQ(launches[0].size(), 1u);
    EXPECT_NE(std::count(launches.begin(), launches.end(), launches[0]), 4);
    // the same seed plays the same orders again
    Boot(7, 0x5eed);
    std::vector<std::vector<Order>> again{Orders()};
    for (int i = 0; i < 3; ++i) {
        Relaunch(7);
        again.push_back(Orders());
    }
    EXPECT_EQ(again, launches);
}

TEST_F(PoseOrder, TwoCharactersOfOneLevelDrawTheirOwnOrders) {
    int differ = 0;
    for (unsigned long long seed : {1ull, 2ull, 3ull, 4ull, 5ull}) {
        Boot(14, seed);
        const std::vector<Order> orders = Orders();
        ASSERT_EQ(orders.size(), 2u);
        if (orders[0] != orders[1]) ++differ;
    }
    EXPECT_GT(differ, 0) << "the boy and the girl got the same order on every run";
}

} // namespace
} // namespace figura::test
