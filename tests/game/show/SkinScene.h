#pragma once

// The main scene on the baked content, for the skin shop and the random skin offer: a save folder per
// test, a start as a fresh or returning player, the level's main character and the advertisement stand-in.
#include "engine/core/Scene.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "game/flow/GameController.h"
#include "game/flow/Level.h"
#include "game/model/SectionSettings.h"
#include "sdk/LocalAdStage.h"
#include "sdk/ServiceHub.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace figura::test {

class SkinScene : public ::testing::Test {
protected:
    void SetUp() override { saveDir = FreshFolder("skin-saves"); }
    void TearDown() override {
        game.reset();
        std::filesystem::remove_all(saveDir);
    }

    /// Starts the game on the save folder after `prepare` wrote into it (keeps what earlier runs stored).
    void Start(const std::function<void(engine::PrefsStore&)>& prepare = {}) {
        if (prepare) {
            engine::PrefsStore store(saveDir);
            prepare(store);
            store.Flush();
        }
        GameFixture::Options o;
        o.saveDir = saveDir;
        game = std::make_unique<GameFixture>(o);
        game->Frames(3);
    }
    /// A returning player at level n: the main menu shows.
    void StartAt(int n, const std::function<void(engine::PrefsStore&)>& more = {}) {
        Start([&](engine::PrefsStore& s) {
            s.SetInt(SectionSettings::FirstOpenKey, 0);
            s.SetInt(SectionSettings::BiggestPlayLevelKey, n);
            s.SetInt("CurrentLevelKey", n);
            if (more) more(s);
        });
    }
    void Restart() {
        game.reset();
        Start();
    }
    void PlayFromMenu() {
        game->TapObject("Main/Canvas/MainMenu/BtnPlay");
        game->Seconds(1.2f);
    }

    engine::GameObject* Obj(std::string_view path) { return game->Scene().FindPath(path); }
    bool Active(std::string_view path) {
        engine::GameObject* o = Obj(path);
        return o && o->ActiveInHierarchy();
    }
    GameController& Gc() { return *GameController::instance; }
    sdk::LocalAdStage& Ads() { return game->Scene().GetSystem<sdk::ServiceHub>()->AdStage(); }
    /// A shown advertisement covers the screen until it ends.
    void PassAdvertisements() {
        for (int i = 0; i < 60 * 30 && Ads().IsShowing(); ++i) game->Frames(1);
        game->Frames(2);
    }
    /// The skin the loaded level's main character wears ("" without a level).
    std::string WornSkin() {
        const Level* level = Gc().CurrentLevel();
        if (!level || level->charList.empty() || !level->charList.front().Get()) return "";
        auto* skeleton = level->charList.front().Get()->GetComponent<engine::SkeletonAnimation>();
        return skeleton && skeleton->GetSkeleton() ? std::string(skeleton->GetSkeleton()->SkinName()) : "";
    }
    /// What the save file holds now, read from disk.
    std::string StoredOnDisk(std::string_view key) {
        engine::PrefsStore disk(saveDir);
        return disk.HasKey(key) ? disk.Entries()[std::string(key)].dump() : "";
    }
    /// Plays the loaded level's win through the level's own check and waits for the win popup.
    void WinAndWaitForPopup() {
        Level* level = Gc().CurrentLevel();
        ASSERT_NE(level, nullptr);
        level->currentCharToBePoseCount = level->charToBePoseCount;
        for (int i = 0; i < 60 * 10 && !Active("Main/Canvas/WinPopup"); ++i) game->Frames(1);
        PassAdvertisements();
        game->Seconds(2.0f); // the popup's buttons pop in
        ASSERT_TRUE(Active("Main/Canvas/WinPopup"));
    }

    std::filesystem::path saveDir;
    std::unique_ptr<GameFixture> game;
};

} // namespace figura::test
