// The road of one level through the real scene wiring: start-up screens, loading, win and lose, popups.
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Text.h"
#include "game/flow/GameController.h"
#include "game/flow/Level.h"
#include "game/flow/WinPopup.h"
#include "game/model/SectionSettings.h"
#include "game/services/AdsManager.h"
#include "sdk/LocalAdStage.h"
#include "sdk/LocalAnalytics.h"
#include "sdk/ServiceHub.h"
#include "tests/game/flow/FlowContent.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <memory>

using namespace figura;
using namespace figura::engine;

namespace {

// Each test builds its own content folder and runs whole games on it, one at a time. Tests that
// loop over cases start several games in one body: they clear `saveDir` before `Start` and drop
// `game` and the folder after each pass.
class GameFlow : public ::testing::Test {
protected:
    void SetUp() override { content = test::MakeFlowContent(); }
    // The game goes before the folders, because quitting saves into `saveDir` and a later save
    // would need a folder that is already gone.
    void TearDown() override {
        game.reset();
        std::filesystem::remove_all(content);
        if (!saveDir.empty()) std::filesystem::remove_all(saveDir);
    }

    /// Starts the game on a store prepared by `prepare` (null: a fresh install).
    void Start(const std::function<void(PrefsStore&)>& prepare = {}) {
        // A folder already chosen is used again, which is how `Restart` finds the earlier
        // progress. A test that wants a new player clears `saveDir` first.
        if (saveDir.empty()) saveDir = test::FreshFolder("flow-saves");
        if (prepare) {
            // The block ends this store before the game opens the same folder, so the game starts
            // from what `prepare` wrote.
            PrefsStore store(saveDir);
            prepare(store);
        }
        test::GameFixture::Options o;
        o.dataDir = content;
        o.saveDir = saveDir;
        // Read from `settingsName` here, so a test that needs other settings must change the name
        // before it calls `Start`.
        o.settingsFile = content / settingsName;
        game = std::make_unique<test::GameFixture>(o);
        game->Frames(2);
    }
    // The old game has to finish its saving before the next one reads the folder. `saveDir` stays
    // set, so `Start` keeps the same player.
    void Restart() {
        game.reset();
        Start();
    }
    /// A returning player at level n: the main menu shows.
    void StartAt(int n) {
        // A stored `FirstOpenKey` of 0 marks the player as returning; without it the game would
        // skip the menu. Both level keys get n, so the level to play and the furthest level
        // reached agree.
        Start([n](PrefsStore& s) {
            s.SetInt("FirstOpenKey", 0);
            s.SetInt("BiggestPlayLevelKey", n);
            s.SetInt("CurrentLevelKey", n);
        });
    }

    // Valid only between `Start` and `game.reset()`, since it dereferences the controller of the
    // running game.
    GameController& Gc() { return *GameController::instance; }
    Level* CurrentLevel() { return Gc().CurrentLevel(); }
    GameObject* Obj(std::string_view path) { return game->Scene().FindPath(path); }
    // A path that finds nothing reads as inactive, so a false result does not tell a hidden object
    // from an absent one.
    bool Active(std::string_view path) {
        GameObject* o = Obj(path);
        return o && o->ActiveInHierarchy();
    }
    // An empty string means that no level is loaded. The expected names end in "(Clone)" because a
    // loaded level carries that suffix.
    std::string LoadedName() {
        GameObject* o = Gc().currentLevelObject.Get();
        return o ? o->Name() : "";
    }
    sdk::ServiceHub& Hub() { return *game->Scene().GetSystem<sdk::ServiceHub>(); }
    // Names come in the order in which they were sent, which the ordering test relies on.
    std::vector<std::string> Events() {
        std::vector<std::string> names;
        for (const auto& e : Hub().LocalAnalyticsService().SentEvents()) names.push_back(e.name);
        return names;
    }
    int Count(const std::string& name) {
        auto ev = Events();
        return static_cast<int>(std::count(ev.begin(), ev.end(), name));
    }
    /// Counts the level's one placement and runs until its win hands over to the controller.
    void WinCurrentLevel() {
        Level* level = CurrentLevel();
        // A fatal assertion leaves only this helper, not the test that called it, so the test's
        // own checks still run afterwards.
        ASSERT_NE(level, nullptr);
        // Setting the count is enough: the level notices it by itself in a later frame and plays
        // its ending. The loop stops in the very frame in which `isWin` turns true, so callers can
        // time what follows from the win.
        level->currentCharToBePoseCount = level->charToBePoseCount;
        for (int i = 0; i < 300 && !level->isWin; ++i) game->Frames(1);
        ASSERT_TRUE(level->isWin);
    }
    void LoseCurrentLevel() {
        Level* level = CurrentLevel();
        ASSERT_NE(level, nullptr);
        // Unlike a win, a loss is judged on request, so `EvaluateLoseCondition` has to follow the
        // change of the counter. The limit comes from the level, because levels differ in how many
        // wrong drops they allow.
        level->currentWrongAnswer = level->maxWrongAnswer;
        level->EvaluateLoseCondition();
        for (int i = 0; i < 300 && !level->isLose; ++i) game->Frames(1);
        ASSERT_TRUE(level->isLose);
    }
    // Reads the running game's store, not the disk. An absent key gives -1, so expecting -1 means
    // that the key was never written.
    int Stored(const char* key) { return PrefsStore::Active()->GetInt(key, -1); }
    /// A shown advertisement covers the screen until it ends (the player watches it).
    void PassAdvertisements() {
        // Ends at once when nothing is showing, so it can be called whether or not an
        // advertisement came. The limit of 1800 frames keeps one that never ends from hanging the
        // test.
        for (int i = 0; i < 60 * 30 && Hub().AdStage().IsShowing(); ++i) game->Frames(1);
        game->Frames(2); // the overlay goes away on the view's next update
    }
    /// From the main menu into the current level with the HUD, as the player does.
    void PlayFromMenu() {
        game->TapObject("Scene/Canvas/Menu/Play");
        // Long enough for the fade to cover the screen, the level to be swapped in and the fade to
        // clear again.
        game->Seconds(1.2f);
    }

    /// A returning player at level n plays it from the menu and wins; the win popup is up, its buttons grown.
    void WinFromMenu(int n) {
        StartAt(n);
        PlayFromMenu();
        WinCurrentLevel();
        // About two seconds pass before the popup opens; the rest is for its buttons, which start
        // at scale zero and grow in turn.
        game->Seconds(3.5f);
        PassAdvertisements();
    }

    std::filesystem::path content;
    // Empty means that the next `Start` makes a fresh folder.
    std::filesystem::path saveDir;
    // A file name inside `content`, not a full path.
    std::string settingsName = "settings.json";
    std::unique_ptr<test::GameFixture> game;
};

} // namespace

// An absent `FirstOpenKey` sends the first start straight into level 1 and is then stored as 0.
// The restart reads that 0 on the same folder and stops at the menu with no level loaded.
TEST_F(GameFlow, FirstLaunchGoesStraightIntoLevelOneAndALaterStartShowsTheMenu) {
    Start();
    EXPECT_EQ(LoadedName(), "Level_1(Clone)");
    EXPECT_TRUE(Active("Scene/Canvas/HUD"));
    EXPECT_FALSE(Active("Scene/Canvas/Menu"));
    EXPECT_EQ(Gc().currentState, State::Play);
    EXPECT_EQ(Stored("FirstOpenKey"), 0);
    Restart();
    EXPECT_TRUE(Active("Scene/Canvas/Menu"));
    EXPECT_FALSE(Active("Scene/Canvas/HUD"));
    EXPECT_EQ(LoadedName(), "");
}

TEST_F(GameFlow, PlayFadesThenLoadsTheCurrentLevelAndOpensTheHud) {
    StartAt(12);
    game->TapObject("Scene/Canvas/Menu/Play");
    EXPECT_EQ(LoadedName(), "") << "the swap waits until the screen is covered";
    EXPECT_TRUE(Active("Scene/Canvas/Fade"));
    // By now the fade has both covered the screen and gone again, so the finished state can be
    // checked in one go.
    game->Seconds(1.2f);
    EXPECT_EQ(LoadedName(), "Level_12(Clone)");
    EXPECT_TRUE(Active("Scene/Canvas/HUD"));
    EXPECT_FALSE(Active("Scene/Canvas/Menu"));
    EXPECT_FALSE(Active("Scene/Canvas/Fade"));
}

TEST_F(GameFlow, LevelLoadedWaitsForAnalyticsAndIsSentInOrder) {
    Start();
    EXPECT_EQ(Count("LevelLoaded_01"), 0) << "analytics is not ready yet";
    // The event raised during loading is held until analytics is ready, then sent: the count goes
    // from 0 to 1 and the event is not lost.
    game->Seconds(2.0f);
    EXPECT_EQ(Count("LevelLoaded_01"), 1);
    WinCurrentLevel();
    game->Seconds(2.5f);
    ASSERT_TRUE(Active("Scene/Canvas/WinPopup"));
    game->Seconds(1.5f); // the buttons have grown
    game->TapObject("Scene/Canvas/WinPopup/Next");
    game->Seconds(1.0f);
    // One copy is kept for both searches, since iterators can only be compared within the same
    // vector.
    const auto ev = Events();
    const auto first = std::find(ev.begin(), ev.end(), "LevelLoaded_01");
    const auto second = std::find(ev.begin(), ev.end(), "LevelLoaded_02");
    // Only the second search needs this check. If the first event were missing, `first` would be
    // the end of the list and the comparison below would fail by itself.
    ASSERT_NE(second, ev.end());
    EXPECT_LT(first, second);
}

TEST_F(GameFlow, WinAdvancesProgressAtOnceThenInterstitialAfterOneSecondAndPopupAfterTwo) {
    // no pacing, from the settings and from the remote configuration alike: the moment itself is under test
    {
        std::ifstream in(content / "settings.json");
        nlohmann::json s = nlohmann::json::parse(in);
        s["remoteConfig"] = {{"values", {{"adduration", "0"}}}};
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before `Start` reads it. The original settings file stays untouched.
        std::ofstream(content / "settings-unpaced.json") << s.dump();
    }
    settingsName = "settings-unpaced.json";
    StartAt(5);
    AdsManager::Instance()->SetAdDuration(0.0f);
    // Loading directly leaves out the menu and its fade, so the timing below depends on the win
    // alone.
    Gc().LoadLevel(5);
    game->Frames(2);
    WinCurrentLevel();
    // DOWin ran this frame: the progress moved at once
    EXPECT_EQ(Stored("BiggestPlayLevelKey"), 6);
    EXPECT_EQ(Stored("CurrentLevelKey"), 6);
    EXPECT_EQ(Gc().currentLevelID, 6);
    // The check is on the difference, so advertisements shown earlier in this game do not matter.
    const int shownBefore = Hub().AdStage().ShownCount();
    // This wait and the next enclose the one-second mark: at 0.9 s nothing has been shown, at 1.1
    // s exactly one advertisement has.
    game->Seconds(0.9f);
    EXPECT_EQ(Hub().AdStage().ShownCount(), shownBefore);
    EXPECT_FALSE(Active("Scene/Canvas/WinPopup"));
    game->Seconds(0.2f);
    EXPECT_EQ(Hub().AdStage().ShownCount(), shownBefore + 1) << "interstitial requested 1 s after the win";
    EXPECT_FALSE(Active("Scene/Canvas/WinPopup"));
    PassAdvertisements(); // the game stands still under it
    EXPECT_FALSE(Active("Scene/Canvas/WinPopup"));
    // The time under the advertisement does not count. The 1.1 s before it and this 1.0 s add up
    // to 2.1 s of game time, just past the popup's two seconds.
    game->Seconds(1.0f);
    EXPECT_TRUE(Active("Scene/Canvas/WinPopup"));
    EXPECT_FALSE(Active("Scene/Canvas/HUD"));
    EXPECT_EQ(Gc().currentState, State::UI);
}

TEST_F(GameFlow, WinPopupButtonsGoWhereTheyShould) {
    struct Case {
        const char* button;
        std::string expectLoaded;
        bool listOpen;
    };
    // Winning level 12 has already moved progress to 13 when a button is pressed. Next follows it,
    // Replay goes back to 12 without undoing it, and List leaves no level loaded.
    const Case cases[] = {
        {"Next", "Level_13(Clone)", false},
        {"Replay", "Level_12(Clone)", false},
        {"List", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Without this the pass would go on with the previous case's folder name instead of asking
        // for a fresh one.
        saveDir.clear();
        WinFromMenu(12);
        ASSERT_TRUE(Active("Scene/Canvas/WinPopup"));
        game->TapObject(std::string("Scene/Canvas/WinPopup/") + c.button);
        game->Seconds(1.0f);
        EXPECT_EQ(LoadedName(), c.expectLoaded);
        EXPECT_EQ(Active("Scene/Canvas/LevelList"), c.listOpen);
        EXPECT_FALSE(Active("Scene/Canvas/WinPopup"));
        EXPECT_EQ(Stored("BiggestPlayLevelKey"), 13);
        // The game must be gone before its save folder is removed, because quitting still writes
        // there.
        game.reset();
        std::filesystem::remove_all(saveDir);
    }
}

TEST_F(GameFlow, ThreeWrongDropsOpenTheLosePopupAndItsButtonsWork) {
    StartAt(8);
    PlayFromMenu();
    LoseCurrentLevel();
    // The popup is already up by now, but its buttons are still growing; the later 1.5 s wait
    // makes Replay ready for the tap.
    game->Seconds(1.2f);
    EXPECT_TRUE(Active("Scene/Canvas/LosePopup"));
    EXPECT_EQ(Stored("BiggestPlayLevelKey"), 8) << "a loss moves nothing";
    game->Seconds(1.5f);
    PassAdvertisements();
    game->TapObject("Scene/Canvas/LosePopup/Replay");
    game->Seconds(1.0f);
    EXPECT_EQ(LoadedName(), "Level_8(Clone)");
    EXPECT_FALSE(CurrentLevel()->isLose) << "a fresh level";
    EXPECT_TRUE(Active("Scene/Canvas/HUD"));
}

TEST_F(GameFlow, SkipFromTheLosePopupAdvancesOnlyWhenTheAdvertisementIsWatched) {
    struct Case {
        sdk::AdDecision decision;
        int frontier;
        std::string loaded;
    };
    // Only a rewarded advertisement watched to its end moves progress, here from 8 to 9. Closing
    // it early and having none to show both leave the player on level 8.
    const Case cases[] = {
        {sdk::AdDecision::Watch, 9, "Level_9(Clone)"},
        {sdk::AdDecision::Close, 8, "Level_8(Clone)"},
        {sdk::AdDecision::None, 8, "Level_8(Clone)"},
    };
    for (const Case& c : cases) {
        saveDir.clear();
        StartAt(8);
        PlayFromMenu();
        LoseCurrentLevel();
        game->Seconds(3.0f);
        PassAdvertisements();
        // Set after the loss has played out and any advertisement of its own has passed, so that
        // the decision applies to the one that Skip asks for.
        Hub().AdStage().SetDecision(c.decision);
        ASSERT_TRUE(Active("Scene/Canvas/LosePopup"));
        game->TapObject("Scene/Canvas/LosePopup/Skip");
        game->Seconds(3.0f); // the rewarded countdown, then the fade
        EXPECT_EQ(Stored("BiggestPlayLevelKey"), c.frontier);
        EXPECT_EQ(LoadedName(), c.loaded);
        game.reset();
        std::filesystem::remove_all(saveDir);
    }
}

TEST_F(GameFlow, HudSkipWatchedToTheEndMovesOnClosedEarlyChangesNothing) {
    for (auto decision : {sdk::AdDecision::Watch, sdk::AdDecision::Close}) {
        saveDir.clear();
        StartAt(4);
        Hub().AdStage().SetDecision(decision);
        PlayFromMenu();
        game->TapObject("Scene/Canvas/HUD/BtnSkip");
        game->Seconds(3.0f);
        // Watching moves level 4 on to level 5 in both the stored progress and the loaded object;
        // closing early must leave both at 4.
        const bool watched = decision == sdk::AdDecision::Watch;
        EXPECT_EQ(Stored("BiggestPlayLevelKey"), watched ? 5 : 4);
        EXPECT_EQ(LoadedName(), watched ? "Level_5(Clone)" : "Level_4(Clone)");
        game.reset();
        std::filesystem::remove_all(saveDir);
    }
}

TEST_F(GameFlow, TheThreeVariantsLoadByTheirPathsAndNames) {
    StartAt(31);
    struct Case {
        std::function<void(GameController&)> load;
        const char* name;
    };
    const Case cases[] = {
        {[](GameController& g) { g.LoadLevel(31); }, "Level_31(Clone)"},
        {[](GameController& g) { g.LoadLevelAds(31); }, "Level_31_Ads(Clone)"},
        {[](GameController& g) { g.LoadLevelSkipIntro(31); }, "Level_31_NoIntro(Clone)"},
    };
    // The cases run in one game on purpose: each load has to replace the variant before it, and
    // two frames later only the new level object may be left.
    for (const Case& c : cases) {
        c.load(Gc());
        game->Frames(2);
        EXPECT_EQ(LoadedName(), c.name);
        EXPECT_EQ(game->Scene().FindObjectsOfType<Level>().size(), 1u) << "one level object at a time";
    }
}

TEST_F(GameFlow, DoubleTapOnReplayRunsOneFlow) {
    Start(); // level 1, fresh install
    WinCurrentLevel();
    game->Seconds(3.5f);
    ASSERT_TRUE(Active("Scene/Canvas/WinPopup"));
    // The button is looked up before the tap, while the popup is still active, and the popup is
    // then reached through it for the second press.
    GameObject* replay = Obj("Scene/Canvas/WinPopup/Replay");
    game->Tap(game->ScreenCentreOf(*replay));
    // a second press that lands before the fade covers the button: the popup's own operation again
    WinPopup* popup = replay->GetComponentInParent<WinPopup>();
    ASSERT_NE(popup, nullptr);
    popup->OnClickReplayLevel();
    game->Seconds(1.5f);
    EXPECT_EQ(LoadedName(), "Level_1(Clone)");
    // The win had moved the current level on to 2. Replay brings it back to 1, and the second
    // press must not shift it again.
    EXPECT_EQ(Gc().currentLevelID, 1);
}

TEST_F(GameFlow, DoubleNextOnLevelTwelveLoadsLevelThirteenOnce) {
    WinFromMenu(12);
    ASSERT_TRUE(Active("Scene/Canvas/WinPopup"));
    GameObject* next = Obj("Scene/Canvas/WinPopup/Next");
    game->Tap(game->ScreenCentreOf(*next));
    // Stands for a second press during the fade. Were it to run a flow of its own, level 14 could
    // follow level 13, which the event counts below would show.
    next->GetComponentInParent<WinPopup>()->OnClickNextLevel();
    game->Seconds(1.5f);
    PassAdvertisements();
    EXPECT_EQ(LoadedName(), "Level_13(Clone)");
    EXPECT_EQ(Count("LevelLoaded_13"), 1);
    EXPECT_EQ(Count("LevelLoaded_14"), 0);
    // The win alone set this to 13; the Next button does not advance progress a second time.
    EXPECT_EQ(Stored("BiggestPlayLevelKey"), 13);
}

TEST_F(GameFlow, StoredLevelNumbersOutOfRangeStillStartTheGame) {
    struct Case {
        int current, biggest, expected;
    };
    // Numbers are pulled to the nearest level: 0 becomes 1 and 99 becomes 70. In the last case -5
    // becomes 1 although the furthest level is 12, so a bad current level is not replaced by the
    // furthest one.
    for (const Case& c : {Case{0, -5, 1}, Case{99, 99, 70}, Case{-5, 12, 1}}) {
        saveDir.clear();
        // `FirstOpenKey` is left out, so these starts take the road of a first launch.
        Start([c](PrefsStore& s) {
            s.SetInt("CurrentLevelKey", c.current);
            s.SetInt("BiggestPlayLevelKey", c.biggest);
        });
        EXPECT_EQ(Gc().currentLevelID, c.expected);
        game->Frames(5);
        game.reset();
        std::filesystem::remove_all(saveDir);
    }
}

TEST_F(GameFlow, AMissingLevelResourceOpensTheLevelListInsteadOfCrashing) {
    StartAt(3);
    // Removed only after the start, so the game itself comes up normally and just this load fails.
    std::filesystem::remove(content / "Levels/Level_3.json");
    LogCapture log;
    Gc().LoadLevel(3);
    game->Frames(2);
    EXPECT_EQ(LoadedName(), "");
    EXPECT_TRUE(Active("Scene/Canvas/LevelList"));
    EXPECT_TRUE(log.Contains("Levels/Level_3"));
}

TEST_F(GameFlow, PlayWithAMissingLevelShowsTheListWithoutTheHud) {
    StartAt(3);
    std::filesystem::remove(content / "Levels/Level_3.json");
    // The same failure as in the test before, but behind the menu's fade: the menu must still
    // close, and the HUD must not open over the list.
    PlayFromMenu();
    EXPECT_EQ(LoadedName(), "");
    EXPECT_TRUE(Active("Scene/Canvas/LevelList"));
    EXPECT_FALSE(Active("Scene/Canvas/HUD"));
    EXPECT_FALSE(Active("Scene/Canvas/Menu"));
}

TEST_F(GameFlow, HudSkipDuringTheWinSequenceIsRefused) {
    Start(); // level 1, fresh install, straight into play
    Level* level = CurrentLevel();
    ASSERT_NE(level, nullptr);
    level->currentCharToBePoseCount = level->charToBePoseCount;
    // Stops in the gap where the win sequence runs but the win is not yet counted.
    // `WinCurrentLevel` cannot be used here, as it runs on until `isWin` is set.
    for (int i = 0; i < 300 && !level->winGameSequenceRoutine; ++i) game->Frames(1);
    ASSERT_TRUE(level->winGameSequenceRoutine) << "the win sequence runs";
    ASSERT_FALSE(level->isWin);
    game->TapObject("Scene/Canvas/HUD/BtnSkip");
    game->Seconds(4.0f);
    PassAdvertisements();
    EXPECT_EQ(Hub().AdStage().ShownCount(), 0) << "no advertisement for a level already won";
    // The win alone takes progress from 1 to 2. An accepted skip on top of it would have given 3.
    EXPECT_EQ(Stored("BiggestPlayLevelKey"), 2) << "level 2 is not skipped for free";
    EXPECT_TRUE(Active("Scene/Canvas/WinPopup"));
}

TEST_F(GameFlow, AQuickReplayLeavesTheNextLosePopupsButtonsToGrowInTurn) {
    StartAt(8);
    PlayFromMenu();
    LoseCurrentLevel();
    // Stops in the first frame that shows the popup, so the short waits after it are measured from
    // its opening and not from the loss.
    for (int i = 0; i < 300 && !Active("Scene/Canvas/LosePopup"); ++i) game->Frames(1);
    ASSERT_TRUE(Active("Scene/Canvas/LosePopup"));
    game->Seconds(0.6f); // Replay is growing, the others wait their turn
    game->TapObject("Scene/Canvas/LosePopup/Replay");
    game->Seconds(1.0f);
    PassAdvertisements();
    ASSERT_EQ(LoadedName(), "Level_8(Clone)");
    LoseCurrentLevel();
    for (int i = 0; i < 300 && !Active("Scene/Canvas/LosePopup"); ++i) game->Frames(1);
    ASSERT_TRUE(Active("Scene/Canvas/LosePopup"));
    // Short enough that not even the first button has started to grow. A growth left over from the
    // popup closed early would already show as a scale above zero.
    game->Seconds(0.3f);
    for (const char* name : {"Replay", "List", "Skip"}) {
        GameObject* b = Obj(std::string("Scene/Canvas/LosePopup/") + name);
        ASSERT_NE(b, nullptr) << name;
        // An exact comparison works because a button that waits has a scale of exactly zero, not a
        // small rounded value.
        EXPECT_EQ(b->transform.LocalScale().x, 0.0f) << name << " waits for its turn";
    }
}

TEST_F(GameFlow, WinningTheVariantOfTheFrontierWhileUnlockedRecordsNoOtherLevel) {
    StartAt(7);
    PlayFromMenu();
    WinCurrentLevel();
    game->Seconds(3.0f);
    PassAdvertisements();
    game->TapObject("Scene/Canvas/WinPopup/Next");
    game->Seconds(1.0f);
    PassAdvertisements();
    ASSERT_EQ(LoadedName(), "Level_8(Clone)");
    // the frontier's advertisement variant, reached while the unlocked-level flag is still up
    Gc().isAdUnlockedLevel = true;
    // The flag is raised by hand and level 8 is both the variant played and the furthest level, so
    // its win has to lead back to the plain level 8.
    Gc().LoadLevelAds(8);
    game->Frames(2);
    Level* level = CurrentLevel();
    ASSERT_NE(level, nullptr);
    level->currentCharToBePoseCount = level->charToBePoseCount;
    // A fixed wait instead of `WinCurrentLevel`, because the level may be replaced as soon as it
    // is won. The `level` pointer must not be used after this.
    game->Seconds(5.0f);
    PassAdvertisements();
    EXPECT_FALSE(Gc().isAdUnlockedLevel);
    EXPECT_EQ(Stored("Level_7_WinStatus"), -1) << "level 7 was not won again";
    EXPECT_EQ(LoadedName(), "Level_8(Clone)");
    EXPECT_EQ(Stored("BiggestPlayLevelKey"), 8);
}

TEST_F(GameFlow, APlacementCompletedWhileALossUnfoldsWinsNothing) {
    StartAt(8);
    PlayFromMenu();
    Level* level = CurrentLevel();
    ASSERT_NE(level, nullptr);
    level->currentWrongAnswer = level->maxWrongAnswer; // the third wrong drop
    // The order matters: the loss is judged first and the placement is completed right after it,
    // with no frame in between.
    level->EvaluateLoseCondition();
    level->currentCharToBePoseCount = level->charToBePoseCount; // and a late acceptance
    bool winSequence = false;
    // The loop ends as soon as another level takes over, and it tests this before touching
    // `level`, which would no longer be valid then.
    for (int i = 0; i < 60 * 4 && CurrentLevel() == level; ++i) {
        // Looked at in each frame, because a win sequence that started and ended in between would
        // not be seen by a single check at the end.
        winSequence = winSequence || static_cast<bool>(level->winGameSequenceRoutine) || level->isWin;
        game->Frames(1);
    }
    PassAdvertisements();
    EXPECT_FALSE(winSequence) << "the loss came first";
    EXPECT_TRUE(Active("Scene/Canvas/LosePopup"));
    EXPECT_FALSE(Active("Scene/Canvas/WinPopup"));
    EXPECT_EQ(Stored("BiggestPlayLevelKey"), 8);
}

TEST_F(GameFlow, TheFirstLaunchOfALevelIsReportedAtItsFirstWinOnly) {
    LogCapture log;
    StartAt(4);
    PlayFromMenu();
    WinCurrentLevel();
    game->Seconds(3.0f);
    PassAdvertisements();
    // A second store on the same folder shows what has reached the disk while the game is still
    // running.
    EXPECT_EQ(PrefsStore(saveDir).GetInt("LevelLaunched_4", 0), 1);
    game->TapObject("Scene/Canvas/WinPopup/Replay");
    game->Seconds(1.0f);
    PassAdvertisements();
    ASSERT_EQ(LoadedName(), "Level_4(Clone)");
    // Level 4 is won a second time in the same game; the log line from the first win must remain
    // the only one.
    WinCurrentLevel();
    EXPECT_EQ(log.Count("This is the first time level 4 is launched."), 1u);
}

TEST_F(GameFlow, AStoredLevelOutOfRangeIsReportedOncePerKey) {
    LogCapture log;
    Start([](PrefsStore& s) {
        s.SetInt("FirstOpenKey", 0);
        s.SetInt("CurrentLevelKey", 0);
        s.SetInt("BiggestPlayLevelKey", -5);
    });
    // Playing on through a win gives later reads of the same keys the chance to report again, yet
    // each key may appear only once in the log.
    PlayFromMenu();
    WinCurrentLevel();
    game->Seconds(3.0f);
    EXPECT_EQ(log.Count("stored \"CurrentLevelKey\" = 0 is not a level"), 1u);
    EXPECT_EQ(log.Count("stored \"BiggestPlayLevelKey\" = -5 is not a level"), 1u);
}

TEST_F(GameFlow, AFreshInstallStoresItsProgressUnderTheKnownKeys) {
    Start(); // level 1, fresh install
    WinCurrentLevel();
    game->Seconds(3.0f);
    // The game has not quit yet, so these values must have been saved during play. The last two
    // checks read the running game's store instead.
    PrefsStore disk(saveDir); // what a restart would read
    EXPECT_EQ(disk.GetString("LastUnlockedSkin"), "skin-none");
    EXPECT_EQ(disk.GetInt("LevelLaunched_1", 0), 1);
    EXPECT_EQ(disk.GetInt("FirstOpenKey", -1), 0);
    EXPECT_EQ(Stored("BiggestPlayLevelKey"), 2);
    EXPECT_EQ(Stored("CurrentLevelKey"), 2);
}

TEST_F(GameFlow, HudSkipOnTheLastTwoLevels) {
    StartAt(69);
    PlayFromMenu();
    ASSERT_EQ(LoadedName(), "Level_69(Clone)");
    game->TapObject("Scene/Canvas/HUD/BtnSkip");
    game->Seconds(3.0f);
    PassAdvertisements();
    ASSERT_EQ(LoadedName(), "Level_70(Clone)") << "69 skips on to the last level";
    EXPECT_EQ(Stored("BiggestPlayLevelKey"), 70);
    // on the last level there is nothing to skip to: it stays as it is
    const ObjectRef before = Gc().currentLevelObject;
    // The handle kept above tells a reload from no change at all; the name would be the same
    // "Level_70(Clone)" in both cases.
    game->TapObject("Scene/Canvas/HUD/BtnSkip");
    game->Seconds(3.0f);
    PassAdvertisements();
    EXPECT_TRUE(Gc().currentLevelObject == before) << "not reloaded";
    EXPECT_EQ(Gc().currentLevelID, 70);
    EXPECT_EQ(Stored("BiggestPlayLevelKey"), 70);
    EXPECT_TRUE(Active("Scene/Canvas/HUD"));
}

TEST_F(GameFlow, ReplayAfterWinningTheVariantOfLevelThirtyOneSkipsItsIntro) {
    StartAt(40);
    PlayFromMenu();
    // Level 31 lies behind the player's furthest level 40 and the unlocked-level flag is not
    // raised, so this win goes to the win popup.
    Gc().LoadLevelAds(31); // an older level's advertisement variant
    game->Frames(2);
    Level* level = CurrentLevel();
    ASSERT_NE(level, nullptr);
    level->currentCharToBePoseCount = level->charToBePoseCount;
    for (int i = 0; i < 60 * 6 && !Active("Scene/Canvas/WinPopup"); ++i) game->Frames(1);
    ASSERT_TRUE(Active("Scene/Canvas/WinPopup")) << "an older level's variant shows the win screen";
    game->Seconds(2.0f);
    PassAdvertisements();
    game->TapObject("Scene/Canvas/WinPopup/Replay");
    game->Seconds(1.0f);
    PassAdvertisements();
    // Replay leads neither to the advertisement variant just won nor to the plain level, but to
    // the one without the intro.
    EXPECT_EQ(LoadedName(), "Level_31_NoIntro(Clone)");
    EXPECT_EQ(Stored("BiggestPlayLevelKey"), 40);
}

TEST_F(GameFlow, FiveLivesStartTheCounterAtThreeAndLoseOnlyAtTheFifthWrongDrop) {
    StartAt(9); // level 9 allows five wrong drops
    PlayFromMenu();
    Level* level = CurrentLevel();
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->maxWrongAnswer, 5);
    Text* lives = level->lifePointTextHolder.Get();
    ASSERT_NE(lives, nullptr);
    EXPECT_EQ(lives->GetText(), "3") << "the counter starts at 3 whatever the level allows";
    // The first wrong drop makes the counter go up, from the fixed 3 to 5 - 1 = 4. After that it
    // falls through 3, 2 and 1 to 0, and only there does the lose sequence start.
    for (int wrong = 1; wrong <= 5; ++wrong) {
        ++level->currentWrongAnswer; // what a wrong drop does
        level->EvaluateLoseCondition();
        game->Frames(1);
        EXPECT_EQ(lives->GetText(), std::to_string(5 - wrong));
        EXPECT_EQ(static_cast<bool>(level->loseGameSequenceRoutine), wrong == 5) << wrong << " wrong";
    }
}

TEST_F(GameFlow, TheWinCountsAfterItsEndingHasPlayed) {
    struct Case {
        int level;
        float seconds; // from the start of the win sequence to the counted win
    };
    // an ordinary level; the delayed ending of a listed level (11); the levels with an ending scene of their own
    for (const Case& c : {Case{5, 0.4f}, Case{11, 1.15f}, Case{3, 1.7f}, Case{27, 1.1f}, Case{38, 4.4f}}) {
        SCOPED_TRACE(c.level);
        saveDir.clear();
        StartAt(c.level);
        PlayFromMenu();
        Level* level = CurrentLevel();
        ASSERT_NE(level, nullptr);
        level->currentCharToBePoseCount = level->charToBePoseCount;
        // The times in the table run from the start of the sequence, so the frames the level needs
        // to notice its full count must not be included.
        for (int i = 0; i < 300 && !level->winGameSequenceRoutine; ++i) game->Frames(1);
        ASSERT_TRUE(level->winGameSequenceRoutine);
        // The two waits enclose the expected moment by 0.05 s on each side. For level 5 with 0.4 s
        // the win is still open at 0.35 s and counted at 0.45 s, and the stored progress moves
        // with it.
        game->Seconds(c.seconds - 0.05f);
        EXPECT_FALSE(level->isWin) << "still playing its ending";
        EXPECT_EQ(Stored("BiggestPlayLevelKey"), c.level);
        game->Seconds(0.1f);
        EXPECT_TRUE(level->isWin);
        EXPECT_EQ(Stored("BiggestPlayLevelKey"), c.level + 1);
        game.reset();
        std::filesystem::remove_all(saveDir);
    }
}

TEST_F(GameFlow, WinningAVariantBeyondTheFrontierGoesBackToTheFrontier) {
    StartAt(8);
    PlayFromMenu();
    Gc().isAdUnlockedLevel = true;
    // Level 12 lies beyond the furthest level 8. With the flag raised its win must clear the flag
    // and return to level 8, leaving progress at 8 and not at 13.
    Gc().LoadLevelAds(12);
    game->Frames(2);
    Level* level = CurrentLevel();
    ASSERT_NE(level, nullptr);
    level->currentCharToBePoseCount = level->charToBePoseCount;
    for (int i = 0; i < 300 && !level->winGameSequenceRoutine; ++i) game->Frames(1);
    game->Seconds(3.0f);
    PassAdvertisements();
    EXPECT_EQ(LoadedName(), "Level_8(Clone)");
    EXPECT_FALSE(Gc().isAdUnlockedLevel);
    EXPECT_FALSE(Active("Scene/Canvas/WinPopup")) << "no win screen for it";
    EXPECT_TRUE(Active("Scene/Canvas/HUD"));
    EXPECT_EQ(Stored("BiggestPlayLevelKey"), 8);
}
