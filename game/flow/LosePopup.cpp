/*
 * Runs the lose screen from opening to the player's choice of replay, level list or skip. OnOpen
 * fades the board in and pops the buttons, and OnClose undoes this so that the popup can be opened
 * again. The three choices share one flag, flowTaken, so a single choice wins per opening; the
 * screen change then happens inside a fade callback that closes the popup. Callbacks hold
 * component references and look the controller up again, since either may be gone by the time they
 * run. Skipping has two routes: a return to the frontier for an ad-unlocked level, otherwise a
 * rewarded advertisement.
 */
#include "game/flow/LosePopup.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/flow/GameController.h"
#include "game/flow/Level.h"
#include "game/flow/PopupBoard.h"
#include "game/flow/Screens.h"
#include "game/model/SectionSettings.h"
#include "game/puzzle/GrabAndMove.h"
#include "game/services/Bridge.h"
#include "game/services/CrossAdsEvent.h"
#include "game/show/SoundManager.h"

#include <algorithm>

namespace figura {

using namespace engine;

// Returns true to the first caller after an opening and false to later ones, which makes a double
// tap or a second button harmless. OnOpen and OnClose release it.
bool LosePopup::Claim() {
    if (flowTaken) return false;
    flowTaken = true;
    return true;
}

void LosePopup::OnOpen() {
    flowTaken = false;
    Owner().SetActive(true);
    // With no titles configured, the text already in the label stays.
    if (Text* t = tittle.Get(); t && !tittleRandoms.empty())
        t->SetText(
            tittleRandoms[static_cast<size_t>(GetScene().random.Range(0, static_cast<int>(tittleRandoms.size())))]);
    if (SoundManager* sm = SoundManager::instance) {
        sm->ControlBGM();
        sm->PlayRandomAudioClip(sm->listDialogLose);
    }
    auto* tweens = GetScene().GetSystem<TweenSystem>();
    // The tween is kept in tweensOfOpening so that OnClose can stop a fade still in progress.
    if (CanvasGroup* group = container.Get(); group && tweens) tweensOfOpening.Keep(tweens->Fade(*group, 1.0f, 1.0f));
    GameController* gc = GameController::instance;
    Level* level = gc ? gc->CurrentLevel() : nullptr;
    if (level) {
        // Without a focus object the board is centred on the origin.
        const GameObject* focusObj = level->loseFocus.Get();
        PopupBoard::ShowLevel(boardShowLevel.Get(), focusObj ? focusObj->transform.Position() : Vec2{}, {},
                              tweensOfOpening);
    }
    const GrabAndMove* drag = level ? level->grabAndMoveScript.Get() : nullptr;
    // Multi-character levels hold the buttons back for 1 s instead of 0.5 s.
    const float delay = drag && drag->isMultiCharLevel ? 1.0f : 0.5f;
    ComponentRef<LosePopup> self(this);
    PopupBoard::PopButtons(
        *this, {replayButton, selectLevelButton, skipButton}, delay,
        [self] {
            if (LosePopup* p = self.Get())
                if (CrossAdsEvent* ads = p->crossAds.Get()) ads->ShowCrossAds();
        },
        tweensOfOpening);
}

void LosePopup::OnClose() {
    // what is still growing or fading belongs to this opening only
    tweensOfOpening.KillAll();
    flowTaken = false;
    // Set after the tweens are killed, since a running fade would raise the alpha again. The next
    // OnOpen fades up from this zero.
    if (CanvasGroup* group = container.Get()) group->SetAlpha(0.0f);
    PopupBoard::HideButtons({selectLevelButton, replayButton, skipButton});
    if (CrossAdsEvent* ads = crossAds.Get()) ads->HideCrossAds();
    Owner().SetActive(false);
}

void LosePopup::OnClickReplayLevel() {
    if (!Claim()) return;
    GameController* gc = GameController::instance;
    if (!gc) return;
    // Read before the fade and carried into the callback, so the decision rests on the state at
    // the time of the tap.
    const bool adUnlocked = gc->isAdUnlockedLevel;
    if (adUnlocked) Log::Info("isAdUnlockedLevel =true");
    ComponentRef<LosePopup> self(this);
    Screens::FadeThen([self, adUnlocked] {
        GameController* g = GameController::instance;
        if (!g) return;
        // The type must be read before ReloadLevel replaces the level. With no current level it
        // counts as a plain Level.
        const Level* finished = g->CurrentLevel();
        const LevelType type = finished ? finished->levelType : LevelType::Level;
        // An ad-unlocked level of type AdsLevel is reloaded as itself; other ad-unlocked levels
        // give way to the frontier level.
        if (adUnlocked && type != LevelType::AdsLevel) {
            // the replay is of the frontier level, which nothing unlocked
            Screens::BackToFrontierInMemory(*g);
            g->isAdUnlockedLevel = false;
        }
        g->ReloadLevel();
        Screens::AdvertisementMoment(AdMoment::PopupNextOrReplay, g->currentLevelID);
        Screens::OpenHud();
        if (LosePopup* p = self.Get()) p->OnClose();
    });
}

// The level is destroyed last in the callback, after the list is open and the popup closed. The
// cross ads and the music change are handled outside the callback.
void LosePopup::OnClickSelectLevel() {
    if (!Claim()) return;
    GameController* gc = GameController::instance;
    if (!gc) return;
    const bool adUnlocked = gc->isAdUnlockedLevel;
    if (adUnlocked) Log::Info("isAdUnlockedLevel =true");
    ComponentRef<LosePopup> self(this);
    Screens::FadeThen([self, adUnlocked] {
        GameController* g = GameController::instance;
        if (adUnlocked && g) Screens::BackToFrontierInMemory(*g);
        Screens::OpenList(false, false);
        if (LosePopup* p = self.Get()) p->OnClose();
        if (g) g->DestroyLevel();
    });
    if (CrossAdsEvent* ads = crossAds.Get()) ads->HideCrossAds();
    SoundManager::PlayMusicList(&SoundManager::listMusicSelectLevel);
}

void LosePopup::OnClickSkipLevel() {
    GameController* gc = GameController::instance;
    // The flag is tested but not taken here: the advertisement may grant nothing, and the other
    // buttons must still work then.
    if (!gc || flowTaken) return;
    ComponentRef<LosePopup> self(this);
    if (gc->isAdUnlockedLevel) {
        // This route needs no reward, so the flow is taken at once.
        Claim();
        Screens::BackToFrontierInMemory(*gc);
        Screens::FadeThen([self] {
            if (LosePopup* p = self.Get()) p->OnClose();
            GameController* g = GameController::instance;
            if (!g) return;
            g->LoadLevel(SectionSettings::BiggestPlayLevel());
            SoundManager::PlayMusicList(&SoundManager::listMusicGamePlay);
            g->isAdUnlockedLevel = false;
            // the level is played like any other: with its HUD and banner
            Screens::OpenHud();
        });
        return;
    }
    // the popup stays usable while the advertisement is up; a granted reward takes the flow
    ComponentRef<Level> askedOn(gc->CurrentLevel());
    // Remembered together with the level itself, so that a late reward can be matched with the
    // lose screen it was requested from.
    const int askedLevelID = gc->currentLevelID;
    WithBridge([self, askedOn, askedLevelID](Bridge& b) {
        b.ShowRewardedAd([self, askedOn, askedLevelID] {
            LosePopup* p = self.Get();
            GameController* g = GameController::instance;
            if (!p || !g) return;
            // only the popup still open over the level it was asked on may take the reward
            if (!p->Owner().ActiveSelf() || g->CurrentLevel() != askedOn.Get() || g->currentLevelID != askedLevelID) {
                Log::Info("skip reward for level {} arrived after its lose screen closed; dropped", askedLevelID);
                return;
            }
            // Replay or level select may have been tapped while the advertisement was up; the
            // reward is then dropped.
            if (!p->Claim()) return;
            // With the frontier at 12, skipping level 12 moves both frontier and current level to
            // 13. Skipping level 8 leaves the frontier and goes to 9. From level 15 the ID becomes
            // 16, but 12 is stored as the current level. The clamps stop at TotalLevel.
            const int frontier = SectionSettings::BiggestPlayLevel();
            const bool beyond = g->currentLevelID > frontier;
            if (g->currentLevelID == frontier)
                SectionSettings::SetBiggestPlayLevel(std::clamp(frontier + 1, 0, SectionSettings::TotalLevel));
            g->currentLevelID = std::clamp(g->currentLevelID + 1, 0, SectionSettings::TotalLevel);
            SectionSettings::SetCurrentLevel(beyond ? SectionSettings::BiggestPlayLevel() : g->currentLevelID);
            Screens::FadeThen([self] {
                if (LosePopup* lp = self.Get()) {
                    // Closing comes first, so the popup is reset before SkipLevel loads the next
                    // level or opens the list.
                    lp->OnClose();
                    lp->SkipLevel();
                }
            });
        });
    });
}

// Expects currentLevelID to be advanced already and loads that level. If it equals TotalLevel and
// playBeforeLastLevel is false, the current level is reset to 1 and the list opens instead.
void LosePopup::SkipLevel() {
    GameController* gc = GameController::instance;
    if (!gc) return;
    if (gc->currentLevelID != SectionSettings::TotalLevel || gc->playBeforeLastLevel) {
        gc->LoadLevel(gc->currentLevelID);
        SoundManager::PlayMusicList(&SoundManager::listMusicGamePlay);
        Screens::OpenHud();
    } else {
        gc->currentLevelID = 1;
        gc->DestroyLevel();
        SectionSettings::SetCurrentLevel(1);
        Screens::OpenList(true, false);
    }
}

// Content reaches fields and operations by these strings, so a rename must be matched there. The
// run-time state, flowTaken and tweensOfOpening, is left unbound.
void LosePopup::RegisterBindings(ComponentBindings<LosePopup>& b) {
    b.Field<&LosePopup::container>("container")
        .Field<&LosePopup::boardShowLevel>("boardShowLevel")
        .Field<&LosePopup::tittle>("tittle")
        .Field<&LosePopup::replayButton>("replayButton")
        .Field<&LosePopup::selectLevelButton>("selectLevelButton")
        .Field<&LosePopup::skipButton>("skipButton")
        .Field<&LosePopup::crossAds>("crossAds")
        .Field<&LosePopup::tittleRandoms>("tittleRandoms")
        .Operation<&LosePopup::OnOpen>("OnOpen")
        .Operation<&LosePopup::OnClose>("OnClose")
        .Operation<&LosePopup::OnClickReplayLevel>("OnClickReplayLevel")
        .Operation<&LosePopup::OnClickSelectLevel>("OnClickSelectLevel")
        .Operation<&LosePopup::OnClickSkipLevel>("OnClickSkipLevel")
        .Operation<&LosePopup::SkipLevel>("SkipLevel");
}

} // namespace figura
