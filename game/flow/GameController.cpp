#include "game/flow/GameController.h"

#include "engine/assets/Assets.h"
#include "engine/assets/ComponentBindings.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/flow/CameraSizeSetter.h"
#include "game/flow/GamePlay.h"
#include "game/flow/Level.h"
#include "game/flow/LosePopup.h"
#include "game/flow/PrefKeys.h"
#include "game/flow/SectionSettings.h"
#include "game/flow/TaskUtil.h"
#include "game/flow/UIController.h"
#include "game/flow/WinPopup.h"
#include "game/select/ListLevel.h"
#include "game/services/Bridge.h"
#include "game/show/HintManager.h"
#include "game/show/SoundManager.h"

#include <fmt/format.h>

#include <algorithm>

namespace figura {

using namespace engine;

namespace {

int ClampLevel(int v) { return std::clamp(v, 0, SectionSettings::TotalLevel); }

/// What follows a level's win or lose sequence: the interstitial moment at once, and `popupDelay` seconds later
/// the HUD closes and the popup opens, unless another level has been loaded since.
template <class Popup>
auto AfterOutcome(GameController& owner, Level& level, ComponentRef<Popup> UIController::* popup, float popupDelay) {
    return [self = ComponentRef<GameController>(&owner), forLevel = ComponentRef<Level>(&level), popup, popupDelay] {
        GameController* gc = self.Get();
        if (!gc) return;
        TaskUtil::Delay(
            *gc,
            [self, forLevel, popup] {
                GameController* g = self.Get();
                // the popup belongs to the level it was scheduled for, not to one loaded since
                if (!g || g->currentLevel != forLevel || !g->CurrentLevel()) return;
                if (UIController* ui = UIController::instance) {
                    if (GamePlay* hud = ui->gamePlay.Get()) hud->OnClose();
                    if (Popup* p = (ui->*popup).Get()) p->OnOpen();
                }
            },
            popupDelay);
        if (gc->currentLevelID > 3) WithBridge([](Bridge& b) { b.ShowInterstitialAd(false); });
    };
}

} // namespace

void GameController::Awake() {
    if (auto* input = GetScene().GetSystem<Input>()) input->multiTouchEnabled = false;
    if (!ClaimInstance(instance, *this)) Log::Warn("a second GameController was created; the first one stays");
    if (unlockAllLevel) {
        SectionSettings::SetBiggestPlayLevel(SectionSettings::TotalLevel);
        SectionSettings::SetCurrentLevel(SectionSettings::TotalLevel);
    }
    currentLevelID = SectionSettings::CurrentLevel();
}

void GameController::Start() {
    const float aspect = CurrentScreenAspect();
    if (Canvas* scaler = canvasScaler.Get()) {
        if (aspect < 0.56f) scaler->matchWidthOrHeight = 0.0f;
        else if (aspect > 0.56f) scaler->matchWidthOrHeight = 1.0f;
    }
    if (auto* store = PrefsStore::Active(); store && !store->HasKey(PrefKeys::LastUnlockedSkin)) {
        store->SetString(PrefKeys::LastUnlockedSkin, PrefKeys::SkinNone);
        store->Flush();
    }
}

void GameController::OnDestroy() { ReleaseInstance(instance, *this); }

float GameController::CurrentScreenAspect() const {
    const Camera* cam = Camera::Main(GetScene());
    return TaskUtil::Round(cam ? cam->Aspect() : 540.0f / 960.0f, 2);
}

Level* GameController::CurrentLevel() const { return currentLevelObject ? currentLevel.Get() : nullptr; }

void GameController::LoadResource(const std::string& path, int id) {
    if (CameraSizeSetter* c = cameraSizeSetter.Get()) c->SetDefaultCameraValueFor2Playable();
    currentState = State::Play;
    if (UIController* ui = UIController::instance)
        if (GamePlay* hud = ui->gamePlay.Get())
            if (Text* name = hud->levelName.Get()) name->SetText(fmt::format("Level {}", id));
    DestroyLevel();
    auto* assets = GetScene().GetSystem<Assets>();
    GameObject* obj = assets ? assets->Instantiate(GetScene(), path, levelParent.Get()) : nullptr;
    if (!obj) {
        // a missing resource must not leave the game on a dead HUD: fall back to the level list
        Log::Error("level resource \"{}\" could not be loaded; opening the level list", path);
        currentLevel = {};
        currentState = State::UI;
        if (UIController* ui = UIController::instance)
            if (GamePlay* hud = ui->gamePlay.Get()) hud->OnClose();
        if (ListLevel* list = UIController::LevelList()) list->OnOpen(true, false);
        return;
    }
    currentLevelObject = obj->Ref();
    currentLevel = obj->GetComponent<Level>();
    if (!currentLevel) Log::Error("level resource \"{}\" has no Level component on its root", path);
    currentLevelID = id;
    playBeforeLastLevel = SectionSettings::TotalLevel == id + 1;
    WithBridge([&](Bridge& b) { b.SendEventLoadLevel(currentLevelID); });
    if (UIController* ui = UIController::instance)
        if (GameObject* hint = ui->hintObj.Get(); hint && !hint->ActiveSelf()) hint->SetActive(true);
}

void GameController::LoadLevel(int id) { LoadResource(std::string(LevelPath) + std::to_string(id), id); }

void GameController::LoadLevelAds(int id) { LoadResource(fmt::format("Levels/LevelAds/Level_{}_Ads", id), id); }

void GameController::LoadLevelSkipIntro(int id) {
    LoadResource(fmt::format("{}{}_NoIntro", skipLevelPathHolder, id), id);
}

void GameController::DestroyLevel() {
    if (GameObject* obj = currentLevelObject.Get()) GetScene().Destroy(*obj);
    currentLevelObject = {};
    currentLevel = {};
    if (auto* assets = GetScene().GetSystem<Assets>()) assets->ReleaseUnused();
}

void GameController::NextLevelData() {
    const int frontier = SectionSettings::BiggestPlayLevel();
    // a level played beyond the frontier must not leave Play pointing at a locked level
    const bool beyond = isAdUnlockedLevel || currentLevelID > frontier;
    if (currentLevelID == frontier) SectionSettings::SetBiggestPlayLevel(ClampLevel(frontier + 1));
    currentLevelID = ClampLevel(currentLevelID + 1);
    SectionSettings::SetCurrentLevel(beyond ? SectionSettings::BiggestPlayLevel() : currentLevelID);
}

void GameController::ReloadLevel() {
    if (currentLevelID == SectionSettings::BiggestPlayLevel())
        SectionSettings::SetBiggestPlayLevel(ClampLevel(SectionSettings::BiggestPlayLevel()));
    currentLevelID = ClampLevel(currentLevelID);
    SectionSettings::SetCurrentLevel(currentLevelID);
    LoadLevel(currentLevelID);
    currentState = State::Play;
}

void GameController::ReplayLevel() {
    Level* level = CurrentLevel();
    if (!level || level->levelType != LevelType::AdsLevel) {
        retruningFromAdsLevel = true;
        Log::Info("Normal level return");
    }
    const bool lastWon = currentLevelID == SectionSettings::TotalLevel && !playBeforeLastLevel;
    LoadLevel(lastWon ? currentLevelID : currentLevelID - 1);
}

void GameController::ReplayLevelAdsWin() {
    if (Level* level = CurrentLevel(); level && level->levelType == LevelType::AdsLevel) retruningFromAdsLevel = true;
    if (currentLevelID == 32) LoadLevelSkipIntro(31);
    else if (currentLevelID == 52) LoadLevelSkipIntro(51);
    else LoadLevel(currentLevelID - 1);
}

void GameController::ReplayLevelAdsLose() { LoadLevelAds(currentLevelID); }

void GameController::NextLevel() { LoadLevel(currentLevelID); }

void GameController::OnSkipLevelButtonClick() {
    ComponentRef<GameController> self(this);
    ComponentRef<Level> askedOn(CurrentLevel());
    const int askedLevelID = currentLevelID;
    WithBridge([self, askedOn, askedLevelID](Bridge& b) {
        b.ShowRewardedAd([self, askedOn, askedLevelID] {
            GameController* gc = self.Get();
            if (!gc) return;
            // the skip pays for the level in play when it was asked, and only while that level is still being played
            const Level* lv = gc->CurrentLevel();
            if (!lv || lv != askedOn.Get() || gc->currentLevelID != askedLevelID || gc->currentState != State::Play ||
                lv->isWin || lv->isLose || lv->winGameSequenceRoutine || lv->loseGameSequenceRoutine) {
                Log::Info("skip reward for level {} arrived after that level ended; dropped", askedLevelID);
                return;
            }
            gc->SkipNewLevel();
        });
    });
}

void GameController::OpenLevelListAtTop() {
    if (ListLevel* list = UIController::LevelList()) list->OnOpen(true, false);
    SoundManager::PlayMusicList(&SoundManager::listMusicSelectLevel);
}

void GameController::SkipNewLevel() {
    const int total = SectionSettings::TotalLevel;
    if (currentLevelID == total && !playBeforeLastLevel) return;
    const bool older = currentLevelID < SectionSettings::BiggestPlayLevel();
    if (!older && currentLevelID == total) return;
    currentState = State::UI;
    NextLevelData();
    ComponentRef<GameController> self(this);
    Callback<> continuation;
    if (older) {
        continuation = [self] {
            GameController* gc = self.Get();
            if (!gc) return;
            if (gc->currentLevelID != SectionSettings::TotalLevel || gc->playBeforeLastLevel) gc->LoadLevel(gc->currentLevelID);
            else gc->OpenLevelListAtTop();
        };
    } else {
        continuation = [self] {
            GameController* gc = self.Get();
            if (!gc) return;
            if (gc->currentLevelID == SectionSettings::TotalLevel && !gc->playBeforeLastLevel) {
                gc->OpenLevelListAtTop();
                return;
            }
            const int frontier = SectionSettings::BiggestPlayLevel();
            gc->LoadLevel(frontier);
            SectionSettings::SetCurrentLevel(frontier);
            gc->currentLevelID = frontier;
            gc->isAdUnlockedLevel = false;
        };
    }
    if (UIController* ui = UIController::instance) ui->StartFadeScreen(continuation);
    else continuation();
}

void GameController::WatchHintVideo() {
    Level* level = CurrentLevel();
    if (currentState != State::Play || !level || level->isWin || level->isLose) return;
    // nothing to earn while the level ends
    if (level->winGameSequenceRoutine || level->loseGameSequenceRoutine) return;
    HintManager* hints = level->hintManagerScript.Get();
    if (!hints || !hints->HasUnusedHint()) {
        // no advertisement watched for nothing
        Log::Info("All hints have been activated or are marked as used.");
        if (UIController* ui = UIController::instance)
            if (GameObject* button = ui->hintObj.Get()) button->SetActive(false);
        return;
    }
    ComponentRef<GameController> self(this);
    ComponentRef<Level> askedOn(level);
    const int askedLevelID = currentLevelID;
    WithBridge([self, askedOn, askedLevelID](Bridge& b) {
        b.ShowRewardedAd([self, askedOn, askedLevelID] {
            GameController* gc = self.Get();
            if (!gc) return;
            Level* lv = gc->CurrentLevel();
            if (!lv || lv != askedOn.Get() || gc->currentLevelID != askedLevelID) {
                Log::Info("hint reward for level {} arrived after that level closed; dropped", askedLevelID);
                return;
            }
            lv->UseHint();
            const HintManager* h = lv->hintManagerScript.Get();
            if (!h || !h->IsCurrentHintActive()) return;
            if (SoundManager* sm = SoundManager::instance) sm->PlayAudioClip(sm->hintButton);
            WithBridge([gc](Bridge& br) { br.SendEventShowHint(gc->currentLevelID); });
        });
    });
}

void GameController::DOWin() {
    Level* level = CurrentLevel();
    if (!level || level->isWin || level->isLose) return;
    wonLevelID = currentLevelID;
    level->Win(AfterOutcome(*this, *level, &UIController::winPopup, 1.0f));
    NextLevelData();
}

void GameController::DOLose() {
    Level* level = CurrentLevel();
    if (!level || level->isWin || level->isLose) return;
    level->Lose(AfterOutcome(*this, *level, &UIController::losePopup, 0.9f));
}

void GameController::OnClickShopUIBttn() {
    if (UIController* ui = UIController::instance) {
        ComponentRef<UIController> uiRef(ui);
        ui->StartFadeScreen([uiRef] {
            if (UIController* u = uiRef.Get()) u->ShowShopUI();
        });
    }
    SoundManager::PlayMusicList(&SoundManager::listMusicSelectLevel);
}

void GameController::RegisterBindings(ComponentBindings<GameController>& b) {
    b.Field<&GameController::levelParent>("levelParent")
        .Field<&GameController::canvasScaler>("canvasScaler")
        .Field<&GameController::cameraSizeSetter>("cameraSizeSetter")
        .Field<&GameController::unlockAllLevel>("unlockAllLevel")
        .Field<&GameController::objectPoolScript>("objectPoolScript")
        .State<&GameController::currentState>("currentState")
        .State<&GameController::currentLevelObject>("currentLevelObject")
        .State<&GameController::currentLevelID>("currentLevelID")
        .State<&GameController::playBeforeLastLevel>("playBeforeLastLevel")
        .State<&GameController::isAdUnlockedLevel>("isAdUnlockedLevel")
        .State<&GameController::retruningFromAdsLevel>("retruningFromAdsLevel")
        .State<&GameController::isWinLastLevel>("isWinLastLevel")
        .State<&GameController::wonLevelID>("wonLevelID")
        .State<&GameController::skipLevelPathHolder>("skipLevelPathHolder")
        .Operation<&GameController::LoadLevel>("LoadLevel")
        .Operation<&GameController::LoadLevelAds>("LoadLevelAds")
        .Operation<&GameController::LoadLevelSkipIntro>("LoadLevelSkipIntro")
        .Operation<&GameController::DestroyLevel>("DestroyLevel")
        .Operation<&GameController::NextLevelData>("NextLevelData")
        .Operation<&GameController::ReloadLevel>("ReloadLevel")
        .Operation<&GameController::ReplayLevel>("ReplayLevel")
        .Operation<&GameController::ReplayLevelAdsWin>("ReplayLevelAdsWin")
        .Operation<&GameController::ReplayLevelAdsLose>("ReplayLevelAdsLose")
        .Operation<&GameController::NextLevel>("NextLevel")
        .Operation<&GameController::OnSkipLevelButtonClick>("OnSkipLevelButtonClick")
        .Operation<&GameController::WatchHintVideo>("WatchHintVideo")
        .Operation<&GameController::SkipNewLevel>("SkipNewLevel")
        .Operation<&GameController::DOWin>("DOWin")
        .Operation<&GameController::DOLose>("DOLose")
        .Operation<&GameController::OnClickShopUIBttn>("OnClickShopUIBttn");
}

} // namespace figura
