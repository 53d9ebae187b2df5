/*
 * Runs the screen after a won level, from its opening animation to the player's choice of what
 * comes next. OnOpen fills the popup and starts tweens and delayed calls, and OnClose undoes that.
 * The three click handlers share one path: Claim takes the opening's single flow, then
 * Screens::FadeThen gets a continuation that changes the level or opens the list and closes the
 * popup. As time may pass before a continuation runs, it reads GameController::instance again and
 * reaches the popup through a ComponentRef that may have become empty.
 */
#include "game/flow/WinPopup.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/flow/GameController.h"
#include "game/flow/Level.h"
#include "game/flow/PopupBoard.h"
#include "game/flow/Screens.h"
#include "game/model/LevelRecord.h"
#include "game/model/PrefsX.h"
#include "game/model/SectionSettings.h"
#include "game/model/TaskUtil.h"
#include "game/puzzle/GrabAndMove.h"
#include "game/select/RateController.h"
#include "game/services/CrossAdsEvent.h"
#include "game/show/SoundManager.h"

namespace figura {

using namespace engine;

namespace {

// Records the win under wonLevelID, not currentLevelID, which may already name another level. An
// id below 1 or a missing store leaves nothing written.
void StoreWinStatusOfWonLevel(const GameController& gc) {
    // the level actually won: after winning level 70 the current level stays at 70
    if (gc.wonLevelID < 1) return;
    if (PrefsX::HasStore()) LevelRecord::SetWon(gc.wonLevelID);
}

} // namespace

// Tests and sets flowTaken together: the first caller gets true, later ones get false until OnOpen
// or OnClose clears it. A handler must return on false before it touches any state, or a double
// tap would run two flows.
bool WinPopup::Claim() {
    if (flowTaken) return false;
    flowTaken = true;
    return true;
}

void WinPopup::OnOpen() {
    flowTaken = false;
    GameController* gc = GameController::instance;
    Level* level = gc ? gc->CurrentLevel() : nullptr;
    if (level)
        for (const ObjectRef& ref : level->winLosecharList)
            if (GameObject* ch = ref.Get())
                if (auto* skel = ch->GetComponentInChildren<SkeletonAnimation>(true)) skel->SetEnabled(false);
    Owner().SetActive(true);
    // With TotalLevel at 70, a win with currentLevelID 70 and playBeforeLastLevel false marks the
    // whole game as won; at 69, or with that flag set, nothing is marked.
    if (gc && !gc->playBeforeLastLevel && gc->currentLevelID == SectionSettings::TotalLevel)
        SectionSettings::SetIsWinAll(true);
    // An empty list leaves the title's text as it is and keeps Range from picking an index that
    // does not exist.
    if (Text* t = tittle.Get(); t && !tittleRandoms.empty())
        t->SetText(
            tittleRandoms[static_cast<size_t>(GetScene().random.Range(0, static_cast<int>(tittleRandoms.size())))]);
    if (SoundManager* sm = SoundManager::instance) {
        sm->ControlBGM();
        sm->PlayRandomAudioClip(sm->listDialogWin);
    }
    auto* tweens = GetScene().GetSystem<TweenSystem>();
    // The fade is kept in tweensOfOpening so that OnClose can stop it before it finishes.
    if (CanvasGroup* group = container.Get(); group && tweens) tweensOfOpening.Keep(tweens->Fade(*group, 1.0f, 1.0f));

    if (level) {
        const GameObject* focusObj = level->focus.Get();
        // Without a focus object the origin is used. ShowLevel gets a point one unit lower: a
        // focus at (2, 3) gives (2, 2).
        const Vec2 f = focusObj ? focusObj->transform.Position() : Vec2{};
        ComponentRef<WinPopup> self(this);
        PopupBoard::ShowLevel(
            boardShowLevel.Get(), {f.x, f.y - 1.0f},
            [self] {
                if (WinPopup* p = self.Get())
                    for (const auto& fx : p->fxWin)
                        if (ParticleSystem* ps = fx.Get()) ps->Play();
            },
            tweensOfOpening);
    }
    const GrabAndMove* drag = level ? level->grabAndMoveScript.Get() : nullptr;
    // A missing level or drag script counts as a single-character level and gets the shorter
    // delay.
    const float delay = drag && drag->isMultiCharLevel ? 1.0f : 0.5f;
    PopupBoard::PopButtons(*this, {replayButton, selectLevelButton, nextButton, winSkinButton}, delay, {},
                           tweensOfOpening);
    ComponentRef<WinPopup> self(this);
    // The opening is captured now and checked when the delay ends, so a popup closed in between
    // does not bring up the panel for an opening that is over.
    TaskUtil::Delay(
        *this,
        [self, opening = tweensOfOpening.Opening()] {
            if (WinPopup* p = self.Get(); p && p->tweensOfOpening.Current(opening))
                if (CrossAdsEvent* ads = p->crossAds.Get()) ads->ShowCrossAds();
        },
        0.1f);
    // The delay is given the rate controller, not this popup, and checks nothing about the popup,
    // so closing it early is no reason to skip the rating check.
    if (RateController* rate = RateController::instance)
        TaskUtil::Delay(
            *rate,
            [] {
                if (RateController* r = RateController::instance) r->CheckRateStatus();
            },
            0.25f);
}

// Tweens are stopped first, because one still running could overwrite the alpha and the button
// states set further down.
void WinPopup::OnClose() {
    // what is still growing or fading belongs to this opening only
    tweensOfOpening.KillAll();
    flowTaken = false;
    for (const auto& fx : fxWin)
        if (ParticleSystem* ps = fx.Get()) ps->Stop();
    // OnOpen's fade names only its target of 1, so without this reset the next opening would start
    // fully visible.
    if (CanvasGroup* group = container.Get()) group->SetAlpha(0.0f);
    PopupBoard::HideButtons({replayButton, nextButton, selectLevelButton, winSkinButton});
    if (CrossAdsEvent* ads = crossAds.Get()) ads->HideCrossAds();
    Owner().SetActive(false);
}

void WinPopup::OnClickNextLevel() {
    if (!Claim()) return;
    GameController* gc = GameController::instance;
    if (!gc) return;
    ComponentRef<WinPopup> self(this);
    Callback<> continuation;
    if (const Level* finished = gc->CurrentLevel();
        gc->isAdUnlockedLevel && finished && finished->levelType == LevelType::AdsLevel) {
        // the variant ends on the frontier: nothing beyond it is being played any more, and no other level was won
        gc->isAdUnlockedLevel = false;
    }
    // The flag is read here, before the fade, and decides which continuation runs: back to the
    // frontier, or on to currentLevelID.
    if (gc->isAdUnlockedLevel) {
        Log::Info("isAdUnlockedLevel =true");
        continuation = [self] {
            GameController* g = GameController::instance;
            if (!g) return;
            // With wonLevelID 12 and a frontier of 8, the win of 12 is stored, then level 8 is
            // loaded and made current. After the last level there is nothing to load, so the list
            // opens instead.
            if (g->currentLevelID != SectionSettings::TotalLevel || g->playBeforeLastLevel) {
                StoreWinStatusOfWonLevel(*g);
                const int frontier = SectionSettings::BiggestPlayLevel();
                g->LoadLevel(frontier);
                SectionSettings::SetCurrentLevel(frontier);
                g->isAdUnlockedLevel = false;
                Screens::AdvertisementMoment(AdMoment::PopupNextOrReplay, g->currentLevelID);
                Screens::OpenHud();
            } else {
                Screens::ListAtTop();
            }
            if (WinPopup* p = self.Get()) p->OnClose();
        };
    } else {
        continuation = [self] {
            GameController* g = GameController::instance;
            if (!g) return;
            Level* finished = g->CurrentLevel();
            // With currentLevelID 9 and a frontier of 8, a finished AdsLevel loads nothing and the
            // popup just closes; with currentLevelID 8 the code goes on and loads level 8.
            if (finished && finished->levelType == LevelType::AdsLevel &&
                g->currentLevelID > SectionSettings::BiggestPlayLevel()) {
                if (WinPopup* p = self.Get()) p->OnClose();
                return;
            }
            if (g->currentLevelID != SectionSettings::TotalLevel || g->playBeforeLastLevel) {
                // Compared before LoadLevel, so nothing the load changes can affect it. With
                // currentLevelID 9 and a frontier of 8, level 9 is loaded but SetCurrentLevel gets
                // 8.
                const bool beyond = SectionSettings::BiggestPlayLevel() < g->currentLevelID;
                g->LoadLevel(g->currentLevelID);
                if (beyond) SectionSettings::SetCurrentLevel(SectionSettings::BiggestPlayLevel());
                Screens::AdvertisementMoment(AdMoment::PopupNextOrReplay, g->currentLevelID);
                Screens::OpenHud();
            } else {
                Screens::ListAtTop();
            }
            if (WinPopup* p = self.Get()) p->OnClose();
        };
    }
    Screens::FadeThen(continuation);
}

void WinPopup::OnClickReplayLevel() {
    if (!Claim()) return;
    GameController* gc = GameController::instance;
    if (!gc) return;
    const bool adUnlocked = gc->isAdUnlockedLevel;
    if (adUnlocked) Log::Info("isAdUnlockedLevel =true");
    ComponentRef<WinPopup> self(this);
    // adUnlocked is copied before the fade, so the continuation acts on the state at the tap. A
    // missing level is treated as a normal one.
    Callback<> continuation = [self, adUnlocked] {
        GameController* g = GameController::instance;
        if (!g) return;
        Level* finished = g->CurrentLevel();
        const LevelType type = finished ? finished->levelType : LevelType::Level;
        if (type == LevelType::AdsLevel) {
            g->ReplayLevelAdsWin();
        } else {
            if (adUnlocked) {
                // Done ahead of ReplayLevel, so wonLevelID is read before the replay can change
                // it.
                StoreWinStatusOfWonLevel(*g);
                SectionSettings::SetCurrentLevel(SectionSettings::BiggestPlayLevel());
            }
            g->ReplayLevel();
        }
        Screens::AdvertisementMoment(AdMoment::PopupNextOrReplay, g->currentLevelID);
        Screens::OpenHud();
        if (WinPopup* p = self.Get()) p->OnClose();
    };
    Screens::FadeThen(continuation);
}

void WinPopup::OnClickSelectLevel() {
    if (!Claim()) return;
    GameController* gc = GameController::instance;
    if (!gc) return;
    // Unlike in the other two handlers, this happens before the fade, so the list opened by the
    // continuation already finds the frontier restored.
    if (gc->isAdUnlockedLevel) {
        Log::Info("isAdUnlockedLevel =true");
        StoreWinStatusOfWonLevel(*gc);
        Screens::BackToFrontierInMemory(*gc);
    }
    ComponentRef<WinPopup> self(this);
    // OnClose comes before DestroyLevel, so the tweens kept for this opening are stopped while the
    // level they may move still exists.
    Callback<> continuation = [self] {
        Screens::OpenList(false, false);
        if (WinPopup* p = self.Get()) p->OnClose();
        if (GameController* g = GameController::instance) g->DestroyLevel();
    };
    Screens::FadeThen(continuation);
    // The panel and the music change as soon as the fade is requested, outside the continuation.
    if (CrossAdsEvent* ads = crossAds.Get()) ads->HideCrossAds();
    SoundManager::PlayMusicList(&SoundManager::listMusicSelectLevel);
}

// The strings are independent of the C++ names: renaming a member does not rename its binding.
void WinPopup::RegisterBindings(ComponentBindings<WinPopup>& b) {
    b.Field<&WinPopup::container>("container")
        .Field<&WinPopup::boardShowLevel>("boardShowLevel")
        .Field<&WinPopup::tittle>("tittle")
        .Field<&WinPopup::fxWin>("fxWin")
        .Field<&WinPopup::replayButton>("replayButton")
        .Field<&WinPopup::selectLevelButton>("selectLevelButton")
        .Field<&WinPopup::nextButton>("nextButton")
        .Field<&WinPopup::winSkinButton>("winSkinButton")
        .Field<&WinPopup::crossAds>("crossAds")
        .Field<&WinPopup::tittleRandoms>("tittleRandoms")
        .Operation<&WinPopup::OnOpen>("OnOpen")
        .Operation<&WinPopup::OnClose>("OnClose")
        .Operation<&WinPopup::OnClickNextLevel>("OnClickNextLevel")
        .Operation<&WinPopup::OnClickReplayLevel>("OnClickReplayLevel")
        .Operation<&WinPopup::OnClickSelectLevel>("OnClickSelectLevel");
}

} // namespace figura
