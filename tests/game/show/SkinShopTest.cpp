// The skin shop as the player meets it: opened from the HUD, the menu and the win popup, its slots
// unlocked through a watched advertisement or chosen by a tap, and the choice worn by the level's figure.
#include "game/flow/GameState.h"
#include "game/show/ShopSlot.h"
#include "tests/game/show/SkinScene.h"

using namespace figura;
using namespace figura::engine;

namespace {

// Ends with a slash because Slot appends the skin's name directly. A slot object is named after
// its skin, and the same name is the key its unlock is stored under.
constexpr const char* SLOTS = "Main/Canvas/Shop/Panel/Content/";

class SkinShop : public test::SkinScene {
protected:
    std::string Slot(std::string_view skin) { return std::string(SLOTS) + std::string(skin); }
    // Builds, for example, Main/Canvas/Shop/Panel/Content/skin-red/Tick. Active also returns false
    // when no object has that path, so a misspelt mark would pass an EXPECT_FALSE unnoticed.
    bool Mark(std::string_view skin, std::string_view mark) { return Active(Slot(skin) + "/" + std::string(mark)); }
    // Active is not enough: the panel must also sit exactly at the origin of its parent, so a
    // panel that is still off its place counts as not showing.
    bool ShopShowing() {
        const GameObject* panel = Obj("Main/Canvas/Shop/Panel");
        return panel && panel->ActiveInHierarchy() && panel->transform.LocalPosition() == Vec2{0.0f, 0.0f};
    }
    void OpenFromHud() {
        game->TapObject("Main/Canvas/HUD/BtnShop");
        game->Seconds(1.0f);
        // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
        ASSERT_TRUE(ShopShowing());
    }
    // Only taps and waits. What has to be visible afterwards depends on where the shop was opened,
    // so each caller checks that itself.
    void CloseShop() {
        game->TapObject("Main/Canvas/Shop/Panel/BtnClose");
        game->Seconds(0.5f);
    }
};

} // namespace

TEST_F(SkinShop, FreshStartShowsTheDefaultSlotChosenAndEveryOtherLocked) {
    // Nothing is written into the fresh folder, so this is a first start: the HUD's shop button
    // can be tapped without passing the main menu.
    Start();
    OpenFromHud();
    EXPECT_TRUE(Mark("skin-none", "Tick"));
    EXPECT_TRUE(Mark("skin-none", "Selected"));
    EXPECT_FALSE(Mark("skin-none", "Badge"));
    for (const char* skin : {"skin-red", "skin-green", "skin-purple", "skin-night", "skin-sailor", "skin-police",
                             "skin-rocker", "skin-dapper"}) {
        SCOPED_TRACE(skin);
        EXPECT_TRUE(Mark(skin, "Badge"));
        EXPECT_FALSE(Mark(skin, "Tick"));
        EXPECT_FALSE(Mark(skin, "Selected"));
    }
    EXPECT_EQ(WornSkin(), "default"); // the skeleton's own look until a skin is chosen
}

TEST_F(SkinShop, LockedSlotUnlocksOnlyWhenTheAdvertisementIsWatched) {
    struct Case {
        sdk::AdDecision decision;
        bool unlocked;
    };
    // The two ways of not watching, Close and None, must leave the same state behind, so they
    // share the expected value false.
    for (const Case& c : {Case{sdk::AdDecision::Watch, true}, Case{sdk::AdDecision::Close, false},
                          Case{sdk::AdDecision::None, false}}) {
        SCOPED_TRACE(sdk::AdDecisionName(c.decision));
        // The running game goes before its save folder does. Each case then starts from an empty
        // folder, or the unlock from the Watch case would still be stored in the next one.
        game.reset();
        std::filesystem::remove_all(saveDir);
        Start();
        OpenFromHud();
        Ads().SetDecision(c.decision);
        game->TapObject(Slot("skin-police"));
        // Gives the advertisement time to come up. PassAdvertisements stops waiting as soon as
        // none is showing, so calling it too early would skip the one to come.
        game->Seconds(0.5f);
        PassAdvertisements();
        // written with a flush: the file on disk has it at once
        EXPECT_EQ(StoredOnDisk("skin-police"), c.unlocked ? "1" : "");
        // StoredOnDisk returns the entry as JSON text, so a string keeps its quotes while the
        // number above is a bare 1. Without an unlock the default slot is still recorded as the
        // last one.
        EXPECT_EQ(StoredOnDisk("LastUnlockedSkin"), c.unlocked ? "\"skin-police\"" : "\"skin-none\"");
        // An empty text means the key was never written; the time itself varies from run to run
        // and is not compared.
        EXPECT_EQ(StoredOnDisk("LastUnlockTime").empty(), !c.unlocked);
        EXPECT_EQ(Mark("skin-police", "Tick"), c.unlocked);
        EXPECT_EQ(Mark("skin-police", "Badge"), !c.unlocked);
        EXPECT_EQ(Mark("skin-police", "Selected"), c.unlocked);
        EXPECT_EQ(Mark("skin-none", "Selected"), !c.unlocked);
        // the figure behind the shop changes at once
        EXPECT_EQ(WornSkin(), c.unlocked ? "skin-police" : "default");
    }
}

TEST_F(SkinShop, UnlockedSlotIsChosenWithoutAnAdvertisementAndTheDefaultSlotThenDressesTheFigureToo) {
    // Two keys are needed: the skin's own key marks it as unlocked, and LastUnlockedSkin makes it
    // the chosen one.
    Start([](PrefsStore& s) {
        s.SetInt("skin-green", 1);
        s.SetString("LastUnlockedSkin", "skin-green");
    });
    EXPECT_EQ(WornSkin(), "skin-green"); // worn from the level's start
    OpenFromHud();
    EXPECT_TRUE(Mark("skin-green", "Selected"));
    EXPECT_FALSE(Mark("skin-none", "Selected"));
    // Taken before the first tap, so both choices below are measured against the same count.
    const int shown = Ads().ShownCount();
    game->TapObject(Slot("skin-none"));
    game->Frames(2);
    EXPECT_EQ(Ads().ShownCount(), shown);
    EXPECT_EQ(StoredOnDisk("skin-none"), "1");
    // Choosing the default slot puts on the skin named skin-none, which is not the "default" look
    // that a figure has before any choice.
    EXPECT_EQ(WornSkin(), "skin-none");
    game->TapObject(Slot("skin-green"));
    game->Frames(2);
    EXPECT_EQ(Ads().ShownCount(), shown);
    EXPECT_EQ(WornSkin(), "skin-green");
    EXPECT_TRUE(Mark("skin-green", "Selected"));
    EXPECT_FALSE(Mark("skin-none", "Selected"));
    EXPECT_TRUE(Mark("skin-none", "Tick")); // the default slot never shows as locked
    EXPECT_FALSE(Mark("skin-none", "Badge"));
}

TEST_F(SkinShop, ChoiceSurvivesARestartAndIsWornWhenTheNextLevelStarts) {
    // As a returning player the game stops at the main menu, whose own shop button is used here.
    StartAt(4);
    game->TapObject("Main/Canvas/MainMenu/BtnShop");
    game->Seconds(1.0f);
    ASSERT_TRUE(ShopShowing());
    Ads().SetDecision(sdk::AdDecision::Watch);
    game->TapObject(Slot("skin-rocker"));
    game->Seconds(0.5f);
    PassAdvertisements();
    CloseShop();
    EXPECT_TRUE(Active("Main/Canvas/MainMenu"));
    EXPECT_FALSE(ShopShowing());

    // Restart drops the game but keeps the save folder, so the choice can only come back from
    // disk.
    Restart();
    PlayFromMenu();
    EXPECT_EQ(WornSkin(), "skin-rocker");
    OpenFromHud();
    EXPECT_TRUE(Mark("skin-rocker", "Selected"));
    EXPECT_TRUE(Mark("skin-rocker", "Tick"));
    EXPECT_FALSE(Mark("skin-none", "Selected"));
    CloseShop();
    EXPECT_TRUE(Active("Main/Canvas/HUD"));
    // Closing must also give the game its Play state back, not just hide the panel.
    EXPECT_EQ(Gc().currentState, State::Play);
}

TEST_F(SkinShop, OpenedFromTheWinPopupItDrawsAboveAndClosesBackToThePopup) {
    StartAt(4);
    PlayFromMenu();
    WinAndWaitForPopup();
    game->TapObject("Main/Canvas/WinPopup/Container/Buttons/BtnSkin");
    game->Seconds(1.0f);
    ASSERT_TRUE(ShopShowing());
    // the shop is on top: a tap on a slot reaches it, not the popup's buttons under it
    game->TapObject(Slot("skin-none"));
    game->Frames(2);
    EXPECT_EQ(StoredOnDisk("skin-none"), "1");
    CloseShop();
    EXPECT_FALSE(ShopShowing());
    EXPECT_TRUE(Active("Main/Canvas/WinPopup"));
    EXPECT_FALSE(Active("Main/Canvas/HUD"));
    // The popup is still open under the closed shop, so the state stays UI here, unlike after
    // closing from the HUD.
    EXPECT_EQ(Gc().currentState, State::UI);
    game->TapObject("Main/Canvas/WinPopup/Container/Buttons/BtnNext");
    game->Seconds(1.5f);
    EXPECT_EQ(Gc().currentLevelID, 5);
    EXPECT_TRUE(Active("Main/Canvas/HUD"));
    EXPECT_FALSE(ShopShowing());
}

TEST_F(SkinShop, HudShopButtonRestsWhileTheWinSequencePlays) {
    StartAt(4);
    PlayFromMenu();
    Level* level = Gc().CurrentLevel();
    ASSERT_NE(level, nullptr);
    // Sets the count of posed characters to its target, so the level's own check finds the level
    // won. WinAndWaitForPopup does the same but runs on to the popup, past the moment tested here.
    level->currentCharToBePoseCount = level->charToBePoseCount;
    // Stops on the first frame the win routine exists, after at most 60 frames, so that the tap
    // falls inside the sequence.
    for (int i = 0; i < 60 && !level->winGameSequenceRoutine; ++i) game->Frames(1);
    ASSERT_TRUE(level->winGameSequenceRoutine);
    game->TapObject("Main/Canvas/HUD/BtnShop");
    game->Seconds(1.0f);
    EXPECT_FALSE(ShopShowing());
}
