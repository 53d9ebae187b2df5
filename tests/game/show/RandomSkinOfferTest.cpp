// The random skin offer of levels 3, 8, 13, ...: when it shows, how it pops in, what its button unlocks,
// and when it stays away.
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/show/RandomSkinButton.h"
#include "game/show/RandomSkinPopUpScreen.h"
#include "tests/game/show/SkinScene.h"

using namespace figura;
using namespace figura::engine;

namespace {

constexpr const char* OFFER = "Main/Canvas/HUD/SkinOffer";
constexpr const char* CONTENT = "Main/Canvas/HUD/SkinOffer/Content";
constexpr const char* BUTTON = "Main/Canvas/HUD/SkinOffer/Content/BtnGet";
const char* const ALL_SKINS[] = {"skin-red",    "skin-green",  "skin-purple", "skin-night",
                                 "skin-sailor", "skin-police", "skin-rocker", "skin-dapper"};

class RandomSkinOffer : public test::SkinScene {
protected:
    float Scale(std::string_view path) { return Obj(path)->transform.LocalScale().x; }
    float Part(const char* name) { return Scale(std::string(CONTENT) + "/" + name); }
    float ContentScale() { return Scale(CONTENT); }
    RandomSkinPopUpScreen& Offer() { return *Gc().Owner().GetComponent<RandomSkinPopUpScreen>(); }
    RandomSkinButton& SkinButton() { return *Obj(BUTTON)->GetComponent<RandomSkinButton>(); }
    /// The skin of the picture the offer shows.
    std::string OfferedSkin() {
        const Image* picture = Obj("Main/Canvas/HUD/SkinOffer/Content/Board/Picture")->GetComponent<Image>();
        const std::string& n = picture->sprite->name;
        return "skin-" + n.substr(n.find('#') + 1);
    }
    /// Plays level n until its offer is tappable, taps it and ends the advertisement as `decision` says;
    /// returns the skin that was offered.
    std::string TakeOffer(int n, sdk::AdDecision decision) {
        StartAt(n);
        PlayUntilOfferShows();
        game->Seconds(3.0f);
        const std::string skin = OfferedSkin();
        Ads().SetDecision(decision);
        game->TapObject(BUTTON);
        game->Seconds(0.5f);
        PassAdvertisements();
        return skin;
    }
    /// From the menu into the level, stopping on the frame the offer switches on.
    void PlayUntilOfferShows() {
        game->TapObject("Main/Canvas/MainMenu/BtnPlay");
        for (int i = 0; i < 120 && !Active(OFFER); ++i) game->Frames(1);
        ASSERT_TRUE(Active(OFFER));
    }
};

} // namespace

TEST_F(RandomSkinOffer, Level8PopsInPartByPartTheButtonLastAndLevel9HidesIt) {
    StartAt(8);
    PlayUntilOfferShows();
    // the frame it switches on: the first part has begun, the others wait 0.1 s each
    EXPECT_LT(ContentScale(), 0.25f);
    EXPECT_EQ(Part("Board"), 0.0f);
    EXPECT_EQ(Part("Label"), 0.0f);
    EXPECT_EQ(Part("BtnGet"), 0.0f);
    game->Seconds(0.3f); // the first part is in, the next two still growing
    EXPECT_EQ(ContentScale(), 1.0f);
    EXPECT_GT(Part("Board"), 0.0f);
    EXPECT_LT(Part("Board"), 1.0f);
    EXPECT_GT(Part("Label"), 0.0f);
    EXPECT_LT(Part("Label"), Part("Board"));
    game->Seconds(1.0f);
    EXPECT_EQ(Part("Label"), 1.0f);
    EXPECT_EQ(Part("BtnGet"), 0.0f); // two seconds more for the button
    game->Seconds(1.1f);             // 2.4 s: the button has begun and takes no taps yet
    EXPECT_GT(Part("BtnGet"), 0.0f);
    EXPECT_LT(Part("BtnGet"), 1.0f);
    EXPECT_FALSE(Obj(BUTTON)->GetComponent<Button>()->IsInteractable());
    game->Seconds(0.3f);
    EXPECT_EQ(Part("BtnGet"), 1.0f);
    EXPECT_TRUE(Obj(BUTTON)->GetComponent<Button>()->IsInteractable());

    WinAndWaitForPopup();
    game->TapObject("Main/Canvas/WinPopup/Container/Buttons/BtnNext");
    game->Seconds(1.5f);
    ASSERT_EQ(Gc().currentLevelID, 9);
    EXPECT_TRUE(Active("Main/Canvas/HUD"));
    EXPECT_FALSE(Active(OFFER));
}

TEST_F(RandomSkinOffer, ReplayingLevel8KeepsTheOfferWithoutPoppingInAgain) {
    StartAt(8);
    PlayUntilOfferShows();
    game->Seconds(3.0f);
    WinAndWaitForPopup();
    game->TapObject("Main/Canvas/WinPopup/Container/Buttons/BtnReplay");
    for (int i = 0; i < 120 && !Active("Main/Canvas/HUD"); ++i) {
        game->Frames(1);
        ASSERT_EQ(Part("Board"), 1.0f);
    }
    game->Seconds(0.5f);
    EXPECT_EQ(Gc().currentLevelID, 8);
    EXPECT_TRUE(Active(OFFER));
    EXPECT_TRUE(Offer().shownAtCurrentLevel);
    EXPECT_EQ(Part("Board"), 1.0f);
    EXPECT_EQ(Part("BtnGet"), 1.0f);
}

TEST_F(RandomSkinOffer, WatchedUnlockIsWornAtOnceAndShowsInTheShop) {
    const std::string skin = TakeOffer(8, sdk::AdDecision::Watch);
    EXPECT_EQ(StoredOnDisk(skin), "1");
    EXPECT_EQ(StoredOnDisk("LastUnlockedSkin"), "\"" + skin + "\"");
    EXPECT_EQ(WornSkin(), skin);
    EXPECT_EQ(ContentScale(), 0.0f); // the offer shrinks away once its skin is given

    game->TapObject("Main/Canvas/HUD/BtnShop");
    game->Seconds(1.0f);
    const std::string slot = "Main/Canvas/Shop/Panel/Content/" + skin;
    EXPECT_TRUE(Active(slot + "/Tick"));
    EXPECT_TRUE(Active(slot + "/Selected"));
    EXPECT_FALSE(Active(slot + "/Badge"));
    EXPECT_FALSE(Active("Main/Canvas/Shop/Panel/Content/skin-none/Selected"));
}

TEST_F(RandomSkinOffer, ClosedEarlyUnlocksNothing) {
    const std::string skin = TakeOffer(3, sdk::AdDecision::Close);
    EXPECT_EQ(StoredOnDisk(skin), "");
    EXPECT_EQ(WornSkin(), "default");
    EXPECT_EQ(ContentScale(), 1.0f);
}

TEST_F(RandomSkinOffer, NoOfferOnceEverySkinIsUnlockedAndNoAdvertisementForAnEmptyPicture) {
    StartAt(8, [](PrefsStore& s) {
        for (const char* skin : ALL_SKINS) s.SetInt(skin, 1);
    });
    PlayFromMenu();
    game->Seconds(3.0f);
    EXPECT_FALSE(Active(OFFER));

    // a button enabled with nothing left to offer shows no picture and asks for no advertisement
    Obj(OFFER)->SetActive(true);
    game->Frames(1);
    EXPECT_EQ(Obj("Main/Canvas/HUD/SkinOffer/Content/Board/Picture")->GetComponent<Image>()->Alpha(), 0.0f);
    const int shown = Ads().ShownCount();
    SkinButton().OnButtonClick();
    game->Seconds(1.0f);
    EXPECT_EQ(Ads().ShownCount(), shown);
    EXPECT_FALSE(Ads().IsShowing());
}
