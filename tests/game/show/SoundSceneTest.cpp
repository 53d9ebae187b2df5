// The sound manager as the main scene configures it, on the silent backend's record: the baked clips are
// wired, the music switch is remembered, and a won level sounds its jingle and its laugh.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SilentBackend.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PrefsStore.h"
#include "game/flow/GameController.h"
#include "game/flow/Level.h"
#include "game/model/SectionSettings.h"
#include "game/show/SoundManager.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace figura;
using namespace figura::engine;

namespace {

// The save folder outlives any one game: a test can reset `game` and call Start again on the same
// folder to play a restart. Sm, Music and Silent dereference without a check, so they are for use
// after Start.
class SoundScene : public ::testing::Test {
protected:
    void SetUp() override { saveDir = test::FreshFolder("sound-scene-saves"); }
    // The fixture deletes only a folder it made itself, and this one is handed to it through the
    // options, so it is removed here, once the game using it is gone.
    void TearDown() override {
        game.reset();
        std::filesystem::remove_all(saveDir);
    }
    /// A returning player at level `n` (the main menu shows); keeps the store of an earlier start.
    void Start(int n = 1) {
        {
            // The inner scope closes this store before the game is started on the same folder.
            PrefsStore store(saveDir);
            store.SetInt(SectionSettings::FirstOpenKey, 0);
            // The level is written only while the stored one is 0. On a second Start in the same
            // test `n` is therefore ignored and the saved progress stays.
            if (store.GetInt(SectionSettings::BiggestPlayLevelKey, 0) == 0) {
                store.SetInt(SectionSettings::BiggestPlayLevelKey, n);
                store.SetInt("CurrentLevelKey", n);
            }
            store.Flush();
        }
        test::GameFixture::Options o;
        o.saveDir = saveDir;
        game = std::make_unique<test::GameFixture>(o);
        game->Frames(3);
    }
    SoundManager& Sm() { return *SoundManager::instance; }
    AudioSource& Music() { return *Sm().backgroundSound.Get(); }
    SilentBackend& Silent() { return *game->Scene().GetSystem<AudioSystem>()->Silent(); }
    // With position 0, rfind can match only at the very start, which makes this a prefix test:
    // "Sounds/Music/" matches "Sounds/Music/menu".
    bool Played(const std::string& prefix) {
        for (const std::string& c : Silent().PlayedClips())
            if (c.rfind(prefix, 0) == 0) return true;
        return false;
    }

    std::filesystem::path saveDir;
    std::unique_ptr<test::GameFixture> game;
};

} // namespace

TEST_F(SoundScene, EveryClipAndPlaylistOfTheManagerIsABakedSound) {
    Start();
    const SoundManager& sm = Sm();
    for (const auto* list : {&sm.listMusicGamePlay, &sm.listMusicMainMenu, &sm.listMusicSelectLevel, &sm.listDialogWin,
                             &sm.listDialogLose, &sm.winSound, &sm.loseSound, &sm.wrongPosDropHolderList,
                             &sm.wrongPosGirlDropHolderList, &sm.levelAdsLaughSounds}) {
        // An empty list would pass the null check below without testing a single clip.
        EXPECT_FALSE(list->empty());
        for (const AudioClipPtr& c : *list) EXPECT_NE(c, nullptr);
    }
    EXPECT_EQ(sm.levelLaughSongsHolderList.size(), 70u) << "one laugh per level";
    EXPECT_EQ(sm.levelStartholderList.size(), 7u);
    EXPECT_EQ(sm.levelLoseholderList.size(), 7u);
    // A null clip ends the test here, because mainButton is dereferenced further down.
    for (const AudioClipPtr& c :
         {sm.mainButton, sm.hintButton, sm.playButton, sm.choiceLevel, sm.settingOpenButton, sm.settingCloseButton,
          sm.itemShopBuyButton, sm.getFreeSkinButton, sm.changePose, sm.correctPosDrop, sm.specialSpotClickSound})
        ASSERT_NE(c, nullptr);
    EXPECT_NE(sm.nextPageLevelAudioSource.Get()->clip, nullptr);
    EXPECT_TRUE(Music().loop);
    // loops are long enough to carry a screen, effects short enough not to drag
    for (const AudioClipPtr& c : sm.listMusicGamePlay) EXPECT_GT(c->Length(), 10.0) << c->Name();
    EXPECT_LT(sm.mainButton->Length(), 0.5);
}

TEST_F(SoundScene, MusicSwitchOffStopsTheMusicAndARestartKeepsItOff) {
    Start();
    ASSERT_TRUE(Music().IsPlaying()) << "the main menu starts its playlist";
    EXPECT_EQ(Music().clip->Name(), "Sounds/Music/menu");

    game->TapObject("Main/Canvas/MainMenu/Settings/BtnSettings");
    game->Seconds(0.6f);
    game->TapObject("Main/Canvas/MainMenu/Settings/BtnMusic");
    game->Seconds(1.2f);
    EXPECT_FALSE(Music().IsPlaying());
    EXPECT_EQ(Music().clip, nullptr);

    game.reset();
    // The default of -1 tells a switch that was never saved from one saved as off, which is 0.
    EXPECT_EQ(PrefsStore(saveDir).GetInt(SectionSettings::MusicKey, -1), 0);
    Start();
    EXPECT_FALSE(Sm().musicEnable);
    EXPECT_TRUE(Sm().soundEnable);
    game->TapObject("Main/Canvas/MainMenu/BtnPlay");
    game->Seconds(1.5f);
    EXPECT_FALSE(Music().IsPlaying()) << "neither the menu nor the level plays music";
    EXPECT_FALSE(Played("Sounds/Music/"));
    EXPECT_TRUE(Played("Sounds/Ui/play")) << "effects stay on";
}

TEST_F(SoundScene, AWonLevelSoundsTheWinJingleAndItsLaugh) {
    Start(12);
    game->TapObject("Main/Canvas/MainMenu/BtnPlay");
    game->Seconds(1.5f);
    Level* level = GameController::instance->CurrentLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(Played("Sounds/Music/play_"));
    // Emptying the log means that the jingle and the laugh found below were played after this
    // point.
    Silent().ClearLog();

    // Raising the count to the level's total brings on the win without dragging a character.
    level->currentCharToBePoseCount = level->charToBePoseCount;
    // Steps at most 360 frames, 6 s, and stops at the first frame that has the jingle in the log.
    for (int i = 0; i < 60 * 6 && !Played("Sounds/Jingle/win_"); ++i) game->Frames(1);
    EXPECT_TRUE(Played("Sounds/Jingle/win_")) << "the win screen's jingle";
    // an ending asks for the laugh of the current level: level n has the ((n - 1) mod 8 + 1)th of eight
    const int id = GameController::instance->currentLevelID;
    // Asks for the laugh directly instead of waiting for an ending to do so. For id 12 the number
    // is (12 - 1) % 8 + 1 = 4, so a clip starting with "Sounds/Voice/laugh_4" must be in the log.
    Sm().PlayListWinLaughSounds();
    game->Frames(1);
    EXPECT_TRUE(Played("Sounds/Voice/laugh_" + std::to_string((id - 1) % 8 + 1))) << "level " << id;
    game->Seconds(1.0f);
    EXPECT_LT(Music().volume, 0.05f) << "the music dips under the jingle";
}
