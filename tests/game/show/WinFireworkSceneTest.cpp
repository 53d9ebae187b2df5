// The win screen's firework after real wins: rockets, a burst, then a sparkle that keeps looping, every time
// the screen opens, while the screen's buttons still take their taps.
#include "app/Autoplay.h"
#include "engine/core/Scene.h"
#include "engine/skeleton/SkeletonGraphic.h"
#include "engine/skeleton/TrackEntry.h"
#include "game/flow/UIController.h"
#include "game/flow/WinPopup.h"
#include "game/puzzle/CharController.h"
#include "sdk/LocalAdStage.h"
#include "sdk/ServiceHub.h"
#include "tests/game/show/ShowScene.h"

#include <gtest/gtest.h>

using namespace figura;
using namespace figura::engine;

namespace {

constexpr const char* FIREWORK = "Main/Canvas/WinPopup/Container/Firework";
constexpr const char* BUTTONS = "Main/Canvas/WinPopup/Container/Buttons/";

class WinFireworkScene : public test::ShowScene {
protected:
    void Open(int n) {
        beforeTearDown = [this] { player.reset(); };
        Play(n, [this] {
            player = std::make_unique<Autoplay>(game->App());
            game->Scene().GetSystem<sdk::ServiceHub>()->AdStage().SetDecision(sdk::AdDecision::None);
        });
    }
    bool PopupOpen() {
        const WinPopup* popup = UIController::instance->winPopup.Get();
        return popup && popup->Owner().ActiveInHierarchy();
    }
    /// Places every character the way a player does and steps to the frame the win screen opens.
    void WinToPopup() {
        for (const ObjectRef& ref : Lv()->charList) {
            auto* cc = ref.Get() ? ref.Get()->GetComponent<CharController>() : nullptr;
            if (cc && cc->isActive) {
                ASSERT_TRUE(player->PlaceCharacter(*cc)) << ref.Get()->Name();
            }
        }
        for (int i = 0; i < 60 * 8 && !PopupOpen(); ++i) game->Frames(1);
        ASSERT_TRUE(PopupOpen());
    }
    SkeletonGraphic& Firework() { return *game->Scene().FindPath(FIREWORK)->GetComponent<SkeletonGraphic>(); }
    /// The firework's animation now, and whether it loops.
    std::pair<std::string, bool> Playing() {
        const TrackEntry* e = Firework().State() ? Firework().State()->Current(0) : nullptr;
        return {std::string(Firework().CurrentAnimationName()), e && e->loop};
    }

    std::unique_ptr<Autoplay> player;
};

using Step = std::pair<std::string, bool>;

TEST_F(WinFireworkScene, EveryWinScreenLaunchesBurstsAndKeepsSparklingWhileItsButtonsWork) {
    Open(4);
    for (int win = 0; win < 2; ++win) {
        SCOPED_TRACE(win);
        WinToPopup();
        ASSERT_TRUE(Firework().IsValid()) << "the firework's skeleton is baked";
        EXPECT_EQ(Playing(), Step("launch", false));
        game->Seconds(0.6f); // the rockets rise for 0.7 s
        EXPECT_EQ(Playing(), Step("launch", false));
        game->Seconds(0.35f);
        EXPECT_EQ(Playing(), Step("burst", false));
        if (win == 0) test::KeepPicture(game->App(), "win-firework-burst.png");
        game->Seconds(1.05f); // the burst lasts 1.4 s
        EXPECT_EQ(Playing(), Step("burst", false));
        game->Seconds(0.2f);
        EXPECT_EQ(Playing(), Step("sparkle", true));
        game->Seconds(3.5f); // longer than one sparkle: it has looped, nothing followed it
        EXPECT_EQ(Playing(), Step("sparkle", true));
        if (win == 0) {
            game->TapObject(std::string(BUTTONS) + "BtnReplay");
            game->Seconds(1.5f);
            EXPECT_FALSE(PopupOpen());
            ASSERT_TRUE(game->WaitUntilPlayable());
            EXPECT_EQ(GameController::instance->currentLevelID, 4);
        }
    }
    game->TapObject(std::string(BUTTONS) + "BtnNext");
    game->Seconds(1.5f);
    EXPECT_FALSE(PopupOpen());
    EXPECT_EQ(GameController::instance->currentLevelID, 5);
    EXPECT_EQ(Lv()->Owner().Name().rfind("Level_5(", 0), 0u) << Lv()->Owner().Name();
}

} // namespace
