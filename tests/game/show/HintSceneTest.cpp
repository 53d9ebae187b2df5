// Hints in the real scene on the baked levels: earned with the HUD's hint button and a watched rewarded
// advertisement, pulsing over the silhouette, closed when their character is placed or the level is lost.
#include "app/Autoplay.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/SpriteRenderer.h"
#include "game/flow/GameController.h"
#include "game/flow/Level.h"
#include "game/model/SectionSettings.h"
#include "game/puzzle/CharController.h"
#include "game/services/Bridge.h"
#include "game/show/Hint.h"
#include "game/show/HintManager.h"
#include "sdk/LocalAdStage.h"
#include "sdk/LocalAnalytics.h"
#include "sdk/ServiceHub.h"
#include "tests/game/show/ShowScene.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace figura;
using namespace figura::engine;

namespace {

constexpr const char* HINT_BUTTON = "Main/Canvas/HUD/BtnHint";

class HintScene : public test::ShowScene {
protected:
    /// Opens level `n`; the autoplayer that places characters turns advertisements off, this game wants them.
    void Open(int n) {
        // The autoplayer is built on the game's App, so it has to be released before the game is
        // torn down.
        beforeTearDown = [this] { player.reset(); };
        // The order inside matters: creating the autoplayer turns advertisements off, so the
        // decision to watch them is set after it.
        Play(n, [this] {
            player = std::make_unique<Autoplay>(game->App());
            Hub().AdStage().SetDecision(sdk::AdDecision::Watch);
        });
    }
    HintManager& Hints() { return *Lv()->hintManagerScript.Get(); }
    // Finds a hint by the name of the character it points to. References that are empty and hints
    // without a target are passed over, and nullptr means that no hint belongs to that character.
    Hint* HintOf(std::string_view character) {
        for (const auto& ref : Hints().hints)
            if (Hint* h = ref.Get(); h && h->relatedTargert.Get() && h->relatedTargert.Get()->Name() == character)
                return h;
        return nullptr;
    }
    // Looks only at the direct children of the current level. It returns a reference and has no
    // way to say "not found", so a wrong name throws and ends the test.
    CharController& Char(std::string_view name) {
        GameObject* root = GameController::instance->currentLevelObject.Get();
        for (GameObject* c : root->Children())
            if (c->Name() == name) return *c->GetComponent<CharController>();
        throw std::runtime_error("no character " + std::string(name));
    }
    bool ButtonShown() {
        GameObject* b = game->Scene().FindPath(HINT_BUTTON);
        // Takes the parents into account, so a button inside a hidden HUD counts as not shown.
        return b && b->ActiveInHierarchy();
    }
    sdk::ServiceHub& Hub() { return *game->Scene().GetSystem<sdk::ServiceHub>(); }
    int Sent(const std::string& name) {
        const auto& ev = Hub().LocalAnalyticsService().SentEvents();
        return static_cast<int>(std::count_if(ev.begin(), ev.end(), [&](const auto& e) { return e.name == name; }));
    }
    /// Taps the HUD's hint button and waits out its press effect, after which the button acts.
    void PressHint() {
        game->TapObject(HINT_BUTTON);
        game->Seconds(0.15f);
    }
    /// Taps the HUD's hint button and watches the advertisement that comes, if one does.
    void EarnHint() {
        // Both loops stop after 60 * 30 = 1800 frames. If no advertisement becomes ready, the
        // button is pressed all the same, which lets a test check that nothing is shown.
        for (int i = 0; i < 60 * 30 && !Bridge::Instance()->IsRewardedAdReady(); ++i) game->Frames(1);
        PressHint();
        for (int i = 0; i < 60 * 30 && Hub().AdStage().IsShowing(); ++i) game->Frames(1);
        // The reward is handled after the advertisement has closed, so the hint is looked at only
        // some frames later.
        game->Frames(2);
    }
    void Place(std::string_view name) {
        // A failed ASSERT leaves this helper but not the test that called it, so the checks after
        // a failed placement still run.
        ASSERT_TRUE(player->PlaceCharacter(Char(name))) << name;
        game->Seconds(1.0f); // the settle glide ends
    }

    std::unique_ptr<Autoplay> player;
};

} // namespace

TEST_F(HintScene, AWatchedHintShowsThePulsingHintAndPlacingTheCharacterClosesIt) {
    Open(4);
    Hint* hint = HintOf("Boy");
    ASSERT_NE(hint, nullptr);
    SpriteRenderer* picture = hint->spriteRenderer.Get();
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->Enabled()) << "hidden until earned";
    const int shown = Hub().AdStage().ShownCount();
    EarnHint();
    EXPECT_EQ(Hub().AdStage().ShownCount(), shown + 1);
    EXPECT_TRUE(hint->IsActive());
    EXPECT_TRUE(Hints().IsCurrentHintActive());
    EXPECT_TRUE(picture->Enabled());
    EXPECT_FALSE(ButtonShown()) << "a one-hint level has nothing more to earn";
    game->Seconds(1.0f);
    EXPECT_EQ(Sent("Hint_04"), 1);

    // The two values start at the opposite ends of the range, so the first sample already replaces
    // both. The 120 frames have to cover a full pulse for them to reach the peak and zero.
    float lo = 1, hi = 0;
    for (int i = 0; i < 120; ++i) {
        game->Frames(1);
        lo = std::min(lo, picture->Alpha());
        hi = std::max(hi, picture->Alpha());
    }
    EXPECT_NEAR(hi, Hint::PEAK_ALPHA, 0.02f);
    EXPECT_NEAR(lo, 0.0f, 0.02f);
    GameObject* ring = hint->Owner().Children().front();
    EXPECT_TRUE(ring->GetComponent<SpriteRenderer>()->Enabled()) << "the child picture pulses with its hint";

    Place("Boy");
    EXPECT_FALSE(hint->IsActive());
    EXPECT_TRUE(hint->IsUsed());
    EXPECT_FALSE(picture->Enabled());
    EXPECT_FALSE(ring->GetComponent<SpriteRenderer>()->Enabled());
    EXPECT_FALSE(Hints().IsCurrentHintActive());
    EXPECT_FALSE(ButtonShown());
    // The second look after a second shows that the button does not come back and that the event
    // is not sent again.
    game->Seconds(1.0f);
    EXPECT_FALSE(ButtonShown());
    EXPECT_EQ(Sent("Hint_04"), 1);
}

TEST_F(HintScene, OnATwoCharacterLevelTheSecondHintShowsTheSecondCharacter) {
    Open(12);
    EarnHint();
    // Hints are offered in a fixed order, so the first one earned belongs to BaseChar and the
    // girl's stays hidden until the next is earned.
    Hint* first = HintOf("BaseChar");
    Hint* second = HintOf("BaseChar_Girl");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->IsActive());
    EXPECT_FALSE(second->IsActive());

    Place("BaseChar");
    EXPECT_FALSE(first->IsActive());
    EXPECT_TRUE(ButtonShown()) << "the girl's hint can still be earned";
    EarnHint();
    EXPECT_TRUE(second->IsActive());
    EXPECT_FALSE(ButtonShown());
    game->Seconds(1.0f);
    // The event is named after the level and not the character, so two hints earned on level 12
    // count as two events of one name.
    EXPECT_EQ(Sent("Hint_12"), 2);
}

TEST_F(HintScene, PlacingAnotherCharacterLeavesTheShownHintAndTheLastPlacementHidesTheButton) {
    Open(12);
    EarnHint(); // the boy's
    Hint* boys = HintOf("BaseChar");
    // Places the girl while the boy's hint is showing. Her own hint was never earned, yet it must
    // count as used from now on.
    Place("BaseChar_Girl");
    EXPECT_TRUE(boys->IsActive()) << "only its own character closes a hint";
    EXPECT_TRUE(HintOf("BaseChar_Girl")->IsUsed()) << "a placed character's hint is never offered";
    Place("BaseChar");
    EXPECT_FALSE(boys->IsActive());
    EXPECT_FALSE(ButtonShown()) << "no hint is left to earn";
}

TEST_F(HintScene, NoAdvertisementIsAskedForWhenEveryHintIsUsed) {
    Open(12);
    Place("BaseChar");
    EarnHint();
    EXPECT_TRUE(HintOf("BaseChar_Girl")->IsActive()) << "the placed character's hint is skipped";
    // Closing the girl's hint uses up the last one, since the boy's was spent when he was placed.
    Hints().CloseActiveHint();
    // The button is switched on by hand so that the press reaches the hint logic. That logic must
    // notice that nothing is left, ask for no advertisement and hide the button again.
    game->Scene().FindPath(HINT_BUTTON)->SetActive(true); // as a fresh load leaves it
    const int shown = Hub().AdStage().ShownCount();
    EarnHint();
    EXPECT_EQ(Hub().AdStage().ShownCount(), shown);
    EXPECT_FALSE(ButtonShown());
}

TEST_F(HintScene, AHintRewardThatLandsAfterTheLevelChangedShowsNothing) {
    Open(4);
    PressHint();
    ASSERT_TRUE(Hub().AdStage().IsShowing());
    // The level changes while the advertisement is still on screen, so its reward arrives when
    // another level is current.
    GameController::instance->LoadLevel(5);
    for (int i = 0; i < 60 * 30 && Hub().AdStage().IsShowing(); ++i) game->Frames(1);
    game->Seconds(1.0f);
    // Hints() now reads the manager of level 5. Its index must still be 0, meaning that the reward
    // meant for level 4 used up none of its hints.
    EXPECT_FALSE(Hints().IsCurrentHintActive());
    EXPECT_EQ(Hints().currentHintIndex, 0);
    EXPECT_TRUE(ButtonShown());
    EXPECT_EQ(Sent("Hint_04") + Sent("Hint_05"), 0);
}

TEST_F(HintScene, TheHintButtonIsRefusedWhileTheLevelEnds) {
    struct Case {
        const char* what;
        bool win;
    };
    for (const Case& c : {Case{"win", true}, Case{"lose", false}}) {
        SCOPED_TRACE(c.what);
        Open(12);
        Level* lv = Lv();
        if (c.win) {
            // Pretends that all characters are in place and waits for the level to notice and
            // start its winning sequence. The losing case below calls the evaluation itself, so it
            // needs no waiting.
            lv->currentCharToBePoseCount = lv->charToBePoseCount;
            for (int i = 0; i < 120 && !lv->winGameSequenceRoutine; ++i) game->Frames(1);
            ASSERT_TRUE(lv->winGameSequenceRoutine);
        } else {
            lv->currentWrongAnswer = lv->maxWrongAnswer;
            lv->EvaluateLoseCondition();
        }
        // The result flags are set only at the end of the sequence. The press must fall into the
        // gap before that, or the test would not cover the time while the level ends.
        ASSERT_FALSE(lv->isWin || lv->isLose) << "still inside the sequence";
        const int shown = Hub().AdStage().ShownCount();
        PressHint();
        EXPECT_EQ(Hub().AdStage().ShownCount(), shown);
    }
}

TEST_F(HintScene, LosingTheLevelHidesTheShownHintAtOnce) {
    Open(12);
    EarnHint();
    Hint* hint = HintOf("BaseChar");
    ASSERT_TRUE(hint->IsActive());
    Level* lv = Lv();
    lv->currentWrongAnswer = lv->maxWrongAnswer;
    // No frame runs between this call and the checks, so the hint must be closed within the call
    // and not by a later update.
    lv->EvaluateLoseCondition();
    EXPECT_FALSE(hint->IsActive());
    EXPECT_FALSE(hint->spriteRenderer.Get()->Enabled());
}
