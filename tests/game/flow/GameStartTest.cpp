/*
 * Starts a headless game, stores one value, quits, and reads the value back in a second game on
 * the same save folder.
 */
#include "engine/prefs/PrefsStore.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace figura;
using namespace figura::engine;

TEST(GameStart, HeadlessGameBootsRunsAndKeepsItsStoreAcrossARestart) {
    test::GameFixture::Options first;
    first.saveDir = test::FreshFolder("restart");
    auto game = std::make_unique<test::GameFixture>(first);
    game->Frames(10);
    ASSERT_NE(PrefsStore::Active(), nullptr);
    PrefsStore::Active()->SetInt("probe", 7);
    test::GameFixture::Options restart;
    restart.saveDir = first.saveDir;
    game.reset(); // quitting saves
    auto again = std::make_unique<test::GameFixture>(restart);
    ASSERT_NE(PrefsStore::Active(), nullptr);
    // The default of 0 differs from the stored 7, so a lost value cannot pass.
    EXPECT_EQ(PrefsStore::Active()->GetInt("probe", 0), 7);
    std::filesystem::remove_all(restart.saveDir);
}
