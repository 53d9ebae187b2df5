// The level list in the real scene: what each button shows for a prepared store, where the list opens, and
// what a tap on a button starts or unlocks, driven with pointer taps and the local advertisement stage.
#include "game/select/ListLevel.h"

#include "engine/assets/Assets.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SilentBackend.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/RecyclingScroller.h"
#include "engine/ui/Text.h"
#include "game/flow/GameController.h"
#include "game/flow/GamePlay.h"
#include "game/flow/Level.h"
#include "game/flow/LosePopup.h"
#include "game/flow/UIController.h"
#include "game/model/SectionSettings.h"
#include "game/select/CrossAdsCellView.h"
#include "game/select/LevelCellView.h"
#include "game/select/LevelRowCellView.h"
#include "game/services/CrossAdsEvent.h"
#include "sdk/LocalAdStage.h"
#include "sdk/LocalAnalytics.h"
#include "sdk/ServiceHub.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>

using namespace figura;
using namespace figura::engine;

namespace {

using Keys = std::map<std::string, int>;

// Runs the real game on a save folder made for the test. Start prepares the store and the game,
// OpenAt shows the list, and CellOf finds the button to look at or tap. A test that calls Start in
// a loop has to end the game and remove the folder itself before the next round.
class LevelList : public ::testing::Test {
protected:
    void TearDown() override {
        // The game goes first, while its save folder still exists. A test that did not get as far
        // as Start has an empty path and nothing to remove.
        game.reset();
        if (!saveDir.empty()) std::filesystem::remove_all(saveDir);
    }

    /// A returning player whose store holds `keys`; the main menu shows and the list is closed.
    void Start(const Keys& keys) {
        saveDir = test::FreshFolder("list-saves");
        {
            // Closed at the end of this scope, so the game reads a finished store.
            PrefsStore store(saveDir);
            store.SetInt(SectionSettings::FirstOpenKey, 0);
            // Written after the first-open flag, so a test may override that too.
            for (const auto& [k, v] : keys) store.SetInt(k, v);
            store.Flush();
        }
        // short advertisements keep the scenarios quick; each is still shown and decided
        const auto settings = saveDir / "settings.json";
        // The stream is a temporary that closes at the end of this statement, so the settings are
        // complete on disk when the game reads them.
        std::ofstream(settings) << nlohmann::json{
            {"version", 1},
            {"ads",
             {{"interstitialSeconds", 0.5},
              {"rewardedSeconds", 1.0},
              {"loadDelay", 0.1}}}}.dump();
        test::GameFixture::Options o;
        o.saveDir = saveDir;
        o.settingsFile = settings;
        game = std::make_unique<test::GameFixture>(o);
        game->Frames(30); // the stand-in ads load
    }
    /// Replaces the progress of the running game: `keys` over a fresh game's values of `reset`.
    static void SetProgress(const Keys& keys, const Keys& reset) {
        // Writes to the store the running game uses, which saves a restart for each case. The
        // case's own keys go in last, so they win over the reset values.
        PrefsStore& store = *PrefsStore::Active();
        store.SetInt(SectionSettings::BiggestPlayLevelKey, 1);
        for (const auto& [k, v] : reset) store.SetInt(k, 0);
        for (const auto& [k, v] : keys) store.SetInt(k, v);
    }
    /// Opens the list as the in-level button does, positioned on the row of `level`.
    void OpenAt(int level) {
        // Must be set before the list opens, because the list takes its row from the current
        // level.
        GameController::instance->currentLevelID = level;
        List().OnOpen(false, false);
        game->Frames(12); // preview pictures not decoded yet arrive a couple per frame
    }

    ListLevel& List() { return *ListLevel::instance; }
    RecyclingScroller& Scroller() { return *List().scroller.Get(); }
    /// The button showing `id` among the views in sight, or null.
    LevelCellView* CellOf(int id) {
        // Looks through the visible cells alone and skips the footer, which is not a level row. A
        // button hidden past the last level does not count even if its id matches. Views are
        // reused for other rows, so ask again after the list has opened or scrolled instead of
        // keeping the pointer.
        RecyclingScroller& s = Scroller();
        for (int c = s.FirstVisibleCell(); c >= 0 && c <= s.LastVisibleCell(); ++c)
            if (auto* row = dynamic_cast<LevelRowCellView*>(s.ActiveView(c)))
                for (auto& ref : row->rowCellViews)
                    if (LevelCellView* cell = ref.Get(); cell && cell->ID == id && cell->container.Get()->ActiveSelf())
                        return cell;
        return nullptr;
    }
    sdk::ServiceHub& Hub() { return *game->Scene().GetSystem<sdk::ServiceHub>(); }
    int EventCount(const std::string& name) {
        // Events still waiting in the queue are not included, so a test has to let some time pass
        // before it counts.
        const auto& ev = Hub().LocalAnalyticsService().SentEvents();
        return static_cast<int>(std::count_if(ev.begin(), ev.end(), [&](const auto& e) { return e.name == name; }));
    }
    std::string LoadedLevel() {
        // Empty when no level is loaded, which the tests use to show that the player stayed on the
        // list.
        GameObject* o = GameController::instance->currentLevelObject.Get();
        return o ? o->Name() : "";
    }
    void PassAdvertisements() {
        // Gives up after 600 frames, so an advertisement that does not end fails a later check
        // instead of hanging the run. The two extra frames let the game react to its closing.
        for (int i = 0; i < 60 * 10 && Hub().AdStage().IsShowing(); ++i) game->Frames(1);
        game->Frames(2);
    }
    /// The store as a restart would read it: only what was flushed.
    int OnDisk(const std::string& key) { return PrefsStore(saveDir).GetInt(key, -1); }

    std::filesystem::path saveDir;
    std::unique_ptr<test::GameFixture> game;
};

// An unbound reference counts as not shown, so it fails a check instead of crashing it.
bool Shown(const ObjectRef& r) { return r.Get() && r.Get()->ActiveSelf(); }

} // namespace

TEST_F(LevelList, HasARowPerThreeLevelsAndAFooterAndHidesTheButtonsPastTheLast) {
    Start({});
    // 70 levels in threes need 24 rows, the last holding one level, and the footer makes 25.
    EXPECT_EQ(Scroller().NumberOfCells(), 25);
    OpenAt(70);
    auto* row = dynamic_cast<LevelRowCellView*>(Scroller().ActiveView(23));
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->rowCellViews.size(), 3u);
    EXPECT_EQ(row->rowCellViews[0].Get()->ID, 70);
    EXPECT_TRUE(row->rowCellViews[0].Get()->container.Get()->ActiveSelf());
    EXPECT_FALSE(row->rowCellViews[1].Get()->container.Get()->ActiveSelf());
    EXPECT_FALSE(row->rowCellViews[2].Get()->container.Get()->ActiveSelf());
    // The name counts from zero: row 23 covers indices 69 to 71, which are levels 70 to 72.
    EXPECT_EQ(row->Owner().Name(), "Cell 69 to 71");
    auto* footer = dynamic_cast<CrossAdsCellView*>(Scroller().ActiveView(24));
    ASSERT_NE(footer, nullptr);
    EXPECT_NE(dynamic_cast<CrossAdsEvent*>(footer->crossAds.Get()), nullptr) << "the footer's panel place is bound";
}

TEST_F(LevelList, EachButtonShowsItsStateFromTheStore) {
    struct Case {
        const char* name;
        Keys keys;
        int level;
        LevelCellLook look;
    };
    // With the frontier at 20, level 19 is won, 20 is next and 21 is locked. Level 24 lies beyond
    // it, so its own two keys decide between unlocked and won. Level 30 is behind a frontier of 35
    // and shows as won without a win key. Level 70 cannot be passed by a frontier, so the key for
    // winning everything decides there, and its own win key changes the look once more.
    const Case cases[] = {
        {"fresh game: level 1 is next", {}, 1, LevelCellLook::Next},
        {"fresh game: level 2 is locked", {}, 2, LevelCellLook::Locked},
        {"below the frontier: won", {{"BiggestPlayLevelKey", 20}}, 19, LevelCellLook::Won},
        {"the frontier: next", {{"BiggestPlayLevelKey", 20}}, 20, LevelCellLook::Next},
        {"beyond the frontier: locked", {{"BiggestPlayLevelKey", 20}}, 21, LevelCellLook::Locked},
        {"unlocked by an advertisement",
         {{"BiggestPlayLevelKey", 20}, {"Level_24_UnlockedByAds", 1}},
         24,
         LevelCellLook::AdUnlocked},
        {"unlocked by an advertisement, then won",
         {{"BiggestPlayLevelKey", 20}, {"Level_24_UnlockedByAds", 1}, {"Level_24_WinStatus", 1}},
         24,
         LevelCellLook::Won},
        {"unlocked by an advertisement, then passed by the frontier",
         {{"BiggestPlayLevelKey", 35}, {"Level_30_UnlockedByAds", 1}},
         30,
         LevelCellLook::Won},
        {"every level won", {{"BiggestPlayLevelKey", 70}, {"WinAllKey", 1}}, 70, LevelCellLook::WonLast},
        {"every level won and the last won as unlocked",
         {{"BiggestPlayLevelKey", 70}, {"WinAllKey", 1}, {"Level_70_WinStatus", 1}},
         70,
         LevelCellLook::Won},
    };
    // one game: each case rewrites the keys the buttons read, and opening the list refills them
    Keys every;
    // Gathers each key that appears in some case, so that a value such as level 24's win status
    // does not linger into a later case.
    for (const Case& c : cases)
        for (const auto& [k, v] : c.keys) every[k] = 0;
    Start({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetProgress(c.keys, every);
        OpenAt(c.level);
        // Looked up anew after each open, since the view may have been reused for another row.
        LevelCellView* cell = CellOf(c.level);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->Look(), c.look);
        EXPECT_EQ(cell->itemLevelIdText.Get()->text, std::to_string(c.level));

        // The five looks in the cases fall into three groups that share a plate and icons. The
        // text colour below tells apart looks within the won group.
        const bool won = c.look == LevelCellLook::Won || c.look == LevelCellLook::WonLast;
        const bool next = c.look == LevelCellLook::Next || c.look == LevelCellLook::AdUnlocked;
        const bool locked = c.look == LevelCellLook::Locked;
        const auto& plate = cell->bgImage.Get()->sprite;
        EXPECT_EQ(plate, won ? cell->spritePass : next ? cell->spritePlaying : cell->spriteNotPass);
        EXPECT_EQ(Shown(cell->spriteLevelPass), won);
        EXPECT_EQ(Shown(cell->objQuestion), next);
        EXPECT_EQ(Shown(cell->spriteLevelLockShadow), locked);
        EXPECT_EQ(Shown(cell->objAdsIcon), locked);
        const Color tc = cell->itemLevelIdText.Get()->color;
        // The green channel is enough to separate the text colours: 147 for won, 237 for next and
        // ad-unlocked, and 255 for locked and for the last level with everything won.
        const float green = c.look == LevelCellLook::Won ? 147.0f : next ? 237.0f : 255.0f;
        EXPECT_NEAR(tc.g * 255.0f, green, 0.5f);

        // the preview is the level's own picture, or no picture at all
        Image* pre = cell->levelPreImg.Get();
        // Asks the assets whether a picture exists, so the expectation follows the data and levels
        // without an icon need no list here.
        const bool hasIcon =
            game->Scene().GetSystem<Assets>()->Exists("Level_Icon/" + std::to_string(c.level), {".png"});
        EXPECT_EQ(pre->sprite != nullptr, hasIcon);
        // Without a picture the image is switched off as well, so no blank rectangle is drawn.
        EXPECT_EQ(pre->Enabled(), hasIcon);
    }
}

TEST_F(LevelList, OpensOnTheRowItWasAskedFor) {
    struct Case {
        const char* name;
        int biggest, current;
        bool scrollToFirst, firstOpen;
        int row;
        float offset;
    };
    // The row is (level - 1) / 3 rounded down: 35 gives 11 and 12 gives 3. Level 65 would be row
    // 21, but so close to the end the list goes to the last row, 23, with offset 1. From a level
    // the current one counts, not the frontier, so 12 wins over 40. The first flag sends the list
    // to row 0 even at level 70.
    const Case cases[] = {
        {"from the menu, fresh game", 1, 1, false, true, 0, 0.5f},
        {"from the menu, frontier 35", 35, 35, false, true, 11, 0.5f},
        {"from the menu, frontier 65: the list's end", 65, 65, false, true, 23, 1.0f},
        {"after the last level", 70, 70, true, false, 0, 0.5f},
        {"from a level: its row", 40, 12, false, false, 3, 0.5f},
        {"from level 70: the list's end", 70, 70, false, false, 23, 1.0f},
    };
    Start({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetProgress({{"BiggestPlayLevelKey", c.biggest}}, {});
        GameController::instance->currentLevelID = c.current;
        List().OnOpen(c.scrollToFirst, c.firstOpen);
        // The jump takes effect in the following frames, so positions are read after them.
        game->Frames(2);
        EXPECT_TRUE(List().showing);
        EXPECT_EQ(List().JumpRow(), c.row);
        EXPECT_FLOAT_EQ(List().JumpOffset(), c.offset);
        // Rows start at zero and levels at one: row 11 begins with level 34.
        const int first = c.row * 3 + 1;
        EXPECT_NE(CellOf(first), nullptr) << "row " << c.row << " is in sight";
        // Cell 24 is the footer, so its start is the end of row 23. Taking off the viewport's size
        // gives the scroll position at which that row just fits.
        if (c.offset == 1.0f) {
            EXPECT_NEAR(Scroller().ScrollPosition(), Scroller().CellPosition(24) - Scroller().ViewportSize(), 1.0f)
                << "the last row ends at the viewport's far edge";
        }
    }
}

TEST_F(LevelList, TappingAPlayableLevelStartsItWithoutAnAdvertisement) {
    struct Case {
        const char* name;
        int level;
        bool adUnlocked;
    };
    // One level on each side of the frontier and the frontier itself. The store is the same for
    // all three, so the tapped level makes the difference.
    const Case cases[] = {
        {"a won level", 5, false}, {"the frontier", 10, false}, {"an unlocked level beyond it", 14, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start({{"BiggestPlayLevelKey", 10}, {"CurrentLevelKey", 10}, {"Level_14_UnlockedByAds", 1}});
        OpenAt(c.level);
        LevelCellView* cell = CellOf(c.level);
        ASSERT_NE(cell, nullptr);
        // The count runs from the start of the game, so just the growth caused by the tap is
        // compared.
        const int shownBefore = Hub().AdStage().ShownCount();
        game->Tap(game->ScreenCentreOf(cell->Owner()));
        game->Frames(2);
        EXPECT_EQ(LoadedLevel(), "Level_" + std::to_string(c.level) + "(Clone)");
        // Set only for level 14, which lies beyond the frontier. Levels 5 and 10 are ordinary
        // play.
        EXPECT_EQ(GameController::instance->isAdUnlockedLevel, c.adUnlocked);
        EXPECT_FALSE(List().showing);
        EXPECT_EQ(EventCount("Unlock_Level_By_Ad"), 0);
        EXPECT_LE(Hub().AdStage().ShownCount() - shownBefore, 1) << "at most the paced interstitial";
        // The next round starts a new game in a new folder, and TearDown sees just the last one.
        // The game must end before its folder is removed.
        game.reset();
        std::filesystem::remove_all(saveDir);
    }
}

TEST_F(LevelList, ALockedLevelOpensAndStaysUnlockedOnlyWhenTheRewardedAdIsWatched) {
    // Watching to the end is the one outcome that grants the level. Closing the advertisement and
    // getting none at all must leave the same state behind.
    for (auto decision : {sdk::AdDecision::Watch, sdk::AdDecision::Close, sdk::AdDecision::None}) {
        SCOPED_TRACE(sdk::AdDecisionName(decision));
        Start({{"BiggestPlayLevelKey", 10}, {"CurrentLevelKey", 10}});
        // Chosen before the tap, because the advertisement is requested by the tap itself.
        Hub().AdStage().SetDecision(decision);
        OpenAt(12);
        LevelCellView* cell = CellOf(12);
        ASSERT_NE(cell, nullptr);
        ASSERT_EQ(cell->Look(), LevelCellLook::Locked);
        game->Tap(game->ScreenCentreOf(cell->Owner()));
        PassAdvertisements();
        game->Seconds(1.0f); // the analytics queue drains once the services are ready
        EXPECT_EQ(EventCount("Unlock_Level_By_Ad"), 1) << "sent at the request, whatever the outcome";

        const bool watched = decision == sdk::AdDecision::Watch;
        // An unwatched advertisement leaves the player on the list with no level loaded.
        EXPECT_EQ(LoadedLevel(), watched ? "Level_12(Clone)" : "");
        EXPECT_EQ(List().showing, !watched);
        EXPECT_EQ(GameController::instance->isAdUnlockedLevel, watched);
        // written and flushed: a restart reads the same
        EXPECT_EQ(OnDisk("Level_12_UnlockedByAds"), watched ? 1 : -1);
        // -1 is what OnDisk returns for a missing key, so the unwatched cases prove that nothing
        // was written, not just that a zero was.
        EXPECT_EQ(OnDisk("LatestUnlockedLevelByAds"), watched ? 12 : -1);
        EXPECT_EQ(OnDisk("BiggestPlayLevelKey"), 10) << "an unlock does not move the frontier";
        if (!watched) {
            // Read without reopening, since the list is still showing in this branch.
            EXPECT_EQ(CellOf(12)->Look(), LevelCellLook::Locked);
        } else {
            // back on the list the button keeps its unlocked look
            OpenAt(12);
            ASSERT_NE(CellOf(12), nullptr);
            EXPECT_EQ(CellOf(12)->Look(), LevelCellLook::AdUnlocked);
        }
        game.reset();
        std::filesystem::remove_all(saveDir);
    }
}

TEST_F(LevelList, DraggingTheListScrollsItAndTurnsThePage) {
    Start({{"BiggestPlayLevelKey", 1}});
    OpenAt(1);
    SilentBackend& silent = *game->Scene().GetSystem<AudioSystem>()->Silent();
    // Cleared after the open, so sounds played while opening do not count towards the drag.
    silent.ClearLog();
    const float before = Scroller().ScrollPosition();
    // The finger travels 400 px upwards. The check below asks for more than 300, which leaves room
    // for a part of the travel that does not scroll.
    game->Drag({270.0f, 760.0f}, {270.0f, 360.0f}, 0.3f);
    game->Seconds(1.0f);
    EXPECT_GT(Scroller().ScrollPosition(), before + 300.0f) << "the finger moved up: the list moved on";
    const auto played = silent.PlayedClips();
    // One drag gives one page sound, however many rows pass by.
    EXPECT_EQ(std::count(played.begin(), played.end(), "Sounds/Ui/page"), 1);
    EXPECT_NE(CellOf(10), nullptr) << "later rows came into sight";
}

TEST_F(LevelList, PreviewPicturesNotYetDecodedArriveWithinAFewFramesOfTheOpen) {
    Start({{"BiggestPlayLevelKey", 70}});
    // OpenAt is avoided on purpose: its 12 frames would let the pictures arrive before they are
    // counted.
    GameController::instance->currentLevelID = 70;
    List().OnOpen(false, false); // right after start-up: the far end's pictures are not decoded yet
    Assets& assets = *game->Scene().GetSystem<Assets>();
    // Counts buttons in sight that have a picture on disk but do not show it yet. Levels 61 to 70
    // are the last four rows, and those out of sight are skipped.
    auto missing = [&] {
        int n = 0;
        for (int id = 61; id <= 70; ++id)
            if (LevelCellView* cell = CellOf(id); cell && assets.Exists("Level_Icon/" + std::to_string(id), {".png"}))
                n += cell->levelPreImg.Get()->sprite == nullptr;
        return n;
    };
    int frames = 0;
    // The cap of 30 ends the loop if a picture fails to arrive. The real limit is the 8 frames
    // checked after it.
    while (missing() > 0 && frames < 30) {
        game->Frames(1);
        ++frames;
    }
    EXPECT_EQ(missing(), 0);
    EXPECT_LE(frames, 8) << "well inside the 0.45 s fade-out that follows an open";
}

// The closed list decodes ahead only the pictures near the rows it may open on, and lets go of those the
// progress has left behind: every level's picture decoded at once weighed 12 MB for the whole run.
TEST_F(LevelList, TheClosedListKeepsOnlyThePicturesNearTheRowsItMayOpenOn) {
    Start({{"BiggestPlayLevelKey", 40}, {"CurrentLevelKey", 40}});
    GameController::instance->currentLevelID = 40;
    Assets& assets = *game->Scene().GetSystem<Assets>();
    // Asks the cache instead of loading the sprite, because loading would itself make the answer
    // true.
    auto decoded = [&](int id) { return assets.Cached<Sprite>("Level_Icon/" + std::to_string(id)) != nullptr; };
    // The list works ahead over many frames, so it gets two frames per level to finish.
    game->Frames(2 * SectionSettings::TotalLevel);
    EXPECT_TRUE(decoded(2)) << "near the first row";
    EXPECT_TRUE(decoded(40)) << "the current level's row";
    EXPECT_TRUE(decoded(45)) << "rows below the current one";
    EXPECT_FALSE(decoded(22)) << "far from every row the list opens on";
    // The frontier and the current level both move to 70, so nothing ties the list to the rows
    // around 40 any more.
    SetProgress({{std::string(SectionSettings::BiggestPlayLevelKey), 70}}, {});
    GameController::instance->currentLevelID = 70;
    game->Frames(2 * SectionSettings::TotalLevel);
    // A picture that the list still held would survive the release, so level 40's absence shows
    // that it was let go, while the rows still in reach keep theirs.
    assets.ReleaseUnused();
    assets.ReleaseUnused();
    EXPECT_FALSE(decoded(40)) << "left behind by the progress but still held";
    EXPECT_TRUE(decoded(70));
    EXPECT_TRUE(decoded(2));
}

/// A returning player at level 10 who unlocked level 14 with an advertisement plays it from the list.
class UnlockedLevel : public LevelList {
protected:
    void PlayUnlockedLevel() {
        Start({{"BiggestPlayLevelKey", 10}, {"CurrentLevelKey", 10}, {"Level_14_UnlockedByAds", 1}});
        OpenAt(14);
        LevelCellView* cell = CellOf(14);
        ASSERT_NE(cell, nullptr);
        game->Tap(game->ScreenCentreOf(cell->Owner()));
        // An interstitial may start shortly after the tap. Waiting for its end right away would
        // find none showing and return too early.
        game->Seconds(0.5f);
        PassAdvertisements();
    }
    /// Runs out of lives on the current level and waits until the lose screen's buttons have grown.
    LosePopup& Lose() {
        // Sets the count of wrong answers straight to its limit and asks for the judgement,
        // instead of playing each wrong drop.
        Level* level = GameController::instance->CurrentLevel();
        EXPECT_NE(level, nullptr);
        // A method that returns a reference cannot use ASSERT, so a missing level is reported
        // above and skipped here.
        if (level) {
            level->currentWrongAnswer = level->maxWrongAnswer;
            level->EvaluateLoseCondition();
        }
        LosePopup& popup = *UIController::instance->losePopup.Get();
        // The popup appears some time after the loss; the loop waits for it for up to 900 frames.
        for (int i = 0; i < 60 * 15 && !popup.Owner().ActiveSelf(); ++i) game->Frames(1);
        EXPECT_TRUE(popup.Owner().ActiveSelf());
        game->Seconds(2.5f);
        PassAdvertisements();
        return popup;
    }
};

TEST_F(UnlockedLevel, ReplayAfterLosingItPlaysTheFrontierAsAnOrdinaryLevel) {
    PlayUnlockedLevel();
    LosePopup& popup = Lose();
    game->Tap(game->ScreenCentreOf(*popup.replayButton.Get()));
    game->Seconds(1.0f);
    PassAdvertisements();
    // Replay does not return to level 14: the unlocked level was a detour, and play goes on at the
    // frontier, level 10.
    ASSERT_EQ(LoadedLevel(), "Level_10(Clone)");
    EXPECT_FALSE(GameController::instance->isAdUnlockedLevel);
    // The popup is the same object for both losses, so the reference taken at the first one is
    // used again below.
    Lose();
    // Read after Lose, so advertisements shown during the loss itself are already counted.
    const int shown = Hub().AdStage().ShownCount();
    game->Tap(game->ScreenCentreOf(*popup.skipButton.Get()));
    game->Seconds(0.3f);
    EXPECT_EQ(Hub().AdStage().ShownCount(), shown + 1) << "the skip of the frontier level is paid for";
}

TEST_F(UnlockedLevel, SkippingItAfterALossGoesOnAtTheFrontierWithTheHud) {
    PlayUnlockedLevel();
    LosePopup* popup = &Lose();
    game->Tap(game->ScreenCentreOf(*popup->skipButton.Get()));
    game->Seconds(1.5f);
    PassAdvertisements();
    // Skipping level 14 leads to the frontier at 10 and not to level 15, which is still locked.
    EXPECT_EQ(LoadedLevel(), "Level_10(Clone)");
    EXPECT_FALSE(GameController::instance->isAdUnlockedLevel);
    EXPECT_TRUE(UIController::instance->gamePlay.Get()->Owner().ActiveSelf()) << "the HUD is back";
    // The HUD being visible is not enough; the game must also have left the lose screen's state.
    EXPECT_EQ(GameController::instance->currentState, State::Play);
}
