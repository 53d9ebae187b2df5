#pragma once

#include "engine/prefs/PrefsStore.h"
#include "game/flow/GameController.h"
#include "game/flow/Level.h"
#include "game/model/SectionSettings.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace figura::test {

/// The real game on the baked levels, entered as a returning player does: from the main menu's Play button.
class ShowScene : public ::testing::Test {
protected:
    void TearDown() override {
        beforeTearDown();
        game.reset();
        if (!saveDir.empty()) std::filesystem::remove_all(saveDir);
    }
    /// Opens level `n` on a fresh save folder (the frontier there); `booted` runs before the first frame.
    void Play(int n, const std::function<void()>& booted = {}) {
        if (game) TearDown();
        saveDir = FreshFolder("show-scene-saves");
        {
            engine::PrefsStore store(saveDir);
            store.SetInt(SectionSettings::FirstOpenKey, 0);
            store.SetInt(SectionSettings::BiggestPlayLevelKey, n);
            store.SetInt("CurrentLevelKey", n);
            store.Flush();
        }
        GameFixture::Options o;
        o.saveDir = saveDir;
        game = std::make_unique<GameFixture>(o);
        if (booted) booted();
        game->Frames(3);
        game->TapObject("Main/Canvas/MainMenu/BtnPlay");
        game->Seconds(2.0f); // analytics is ready by then
        ASSERT_NE(Lv(), nullptr);
        ASSERT_TRUE(game->WaitUntilPlayable());
    }
    Level* Lv() { return GameController::instance->CurrentLevel(); }

    std::function<void()> beforeTearDown = [] {};
    std::filesystem::path saveDir;
    std::unique_ptr<GameFixture> game;
};

} // namespace figura::test
