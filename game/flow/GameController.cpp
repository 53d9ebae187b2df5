/*
 * Drives the cycle of loading, finishing and leaving a level. The load variants build a path and
 * meet in LoadResource, which removes the old level before instantiating the new one. DOWin and
 * DOLose hand the level a callback that later opens the popup; a win also moves currentLevelID on
 * at once, so the replay methods step back by one while NextLevel loads the number as it stands.
 * Rewards, fades and popups finish later, so their callbacks hold weak references and look
 * everything up again when they run.
 */
#include "game/flow/GameController.h"

#include "engine/assets/Assets.h"
#include "engine/assets/ComponentBindings.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/Log.h"
#include "engine/core/Memory.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/flow/CameraSizeSetter.h"
#include "game/flow/GamePlay.h"
#include "game/flow/Level.h"
#include "game/flow/LosePopup.h"
#include "game/flow/Screens.h"
#include "game/flow/UIController.h"
#include "game/flow/WinPopup.h"
#include "game/model/PrefKeys.h"
#include "game/model/PrefsX.h"
#include "game/model/SectionSettings.h"
#include "game/model/TaskUtil.h"
#include "game/services/Bridge.h"
#include "game/show/HintManager.h"
#include "game/show/SoundManager.h"

#include <fmt/format.h>

#include <algorithm>

namespace figura {

using namespace engine;

namespace {

// What a rewarded request was made for: a reward that lands on another level, or on a level that has
// ended meanwhile, is dropped rather than acting on whatever is there now.
struct RewardContext {
    // Must be built when the advertisement is requested, since it records the level and number the
    // player asked about.
    explicit RewardContext(GameController& gc) : level(gc.CurrentLevel()), levelID(gc.currentLevelID) {}
    [[nodiscard]] bool StillHolds(GameController& gc, const char* what) const {
        Level* now = gc.CurrentLevel();
        // Both number and component must match: after a reload the number is the same but the
        // component is a new one, and after a win the number has moved on. Two empty references
        // also count as the same.
        const bool same = gc.currentLevelID == levelID && now == level.Get() && (!now || (!now->isWin && !now->isLose));
        if (!same) Log::Info("{} reward for level {} dropped: that level is no longer being played", what, levelID);
        return same;
    }
    ComponentRef<Level> level;
    int levelID = 0;
};

// Keeps a level number within 0 and the total, both included. With a total of 70, stepping on from
// 70 gives 71, which comes back as 70.
int ClampLevel(int v) { return std::clamp(v, 0, SectionSettings::TotalLevel); }

/// What follows a level's win or lose sequence: the interstitial moment at once, and `popupDelay` seconds later
/// the HUD closes and the popup opens, unless another level has been loaded since.
template <class Popup>
auto AfterOutcome(GameController& owner, Level& level, ComponentRef<Popup> UIController::*popup, float popupDelay,
                  AdMoment moment) {
    // The callback outlives this call, so it captures references that can turn empty instead of
    // raw pointers. The popup is a pointer to a UIController member, resolved on the instance
    // present when the delay ends.
    return [self = ComponentRef<GameController>(&owner), forLevel = ComponentRef<Level>(&level), popup, popupDelay,
            moment] {
        GameController* gc = self.Get();
        if (!gc) return;
        TaskUtil::Delay(
            *gc,
            [self, forLevel, popup] {
                GameController* g = self.Get();
                // the popup belongs to the level it was scheduled for, not to one loaded since
                if (!g || g->currentLevel != forLevel || !g->CurrentLevel()) return;
                Screens::CloseHud();
                if (UIController* ui = UIController::instance)
                    if (Popup* p = (ui->*popup).Get()) p->OnOpen();
            },
            popupDelay);
        // The number is read when the callback runs, not when it was built, so after a win it can
        // already be the next level's; wonLevelID keeps the one that was won.
        Screens::AdvertisementMoment(moment, gc->currentLevelID);
    };
}

} // namespace

void GameController::Awake() {
    if (auto* input = GetScene().GetSystem<Input>()) input->multiTouchEnabled = false;
    if (!ClaimInstance(instance, *this)) Log::Warn("a second GameController was created; the first one stays");
    Screens::InstallFlowModel();
    // Has to come before currentLevelID is read below, so that the unlocked run also starts from
    // the last level.
    if (unlockAllLevel) {
        SectionSettings::SetBiggestPlayLevel(SectionSettings::TotalLevel);
        SectionSettings::SetCurrentLevel(SectionSettings::TotalLevel);
    }
    currentLevelID = SectionSettings::CurrentLevel();
}

void GameController::Start() {
    // The aspect is rounded to two decimals, so 540/960 = 0.5625 becomes 0.56 and keeps the
    // configured match. A narrower screen such as 0.46 matches by width (0), a wider one such as
    // 0.75 by height (1).
    const float aspect = CurrentScreenAspect();
    if (Canvas* scaler = canvasScaler.Get()) {
        if (aspect < 0.56f) scaler->matchWidthOrHeight = 0.0f;
        else if (aspect > 0.56f) scaler->matchWidthOrHeight = 1.0f;
    }
    // Written just when the key is absent, so a skin stored by an earlier run is not overwritten.
    if (PrefsX::HasStore() && !PrefsX::HasKey(PrefKeys::LastUnlockedSkin)) {
        PrefsX::SetString(PrefKeys::LastUnlockedSkin, PrefKeys::SkinNone);
        PrefsX::Flush();
    }
}

void GameController::OnDestroy() { ReleaseInstance(instance, *this); }

float GameController::CurrentScreenAspect() const {
    const Camera* cam = Camera::Main(GetScene());
    return TaskUtil::Round(cam ? cam->Aspect() : 540.0f / 960.0f, 2);
}

// Needs both the object and its Level component. A level resource without a Level on its root
// therefore gives null although its object is loaded.
Level* GameController::CurrentLevel() const { return currentLevelObject ? currentLevel.Get() : nullptr; }

// Shared path of the load variants. currentLevelID changes only after the resource has been
// instantiated, so a failed load keeps the old number, although the previous level is already gone
// by then.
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
        Screens::CloseHud();
        Screens::OpenList(true, false);
        return;
    }
    currentLevelObject = obj->Ref();
    currentLevel = obj->GetComponent<Level>();
    // The load goes on regardless: the object stays referenced so that the next DestroyLevel can
    // remove it, while callers of CurrentLevel get null.
    if (!currentLevel) Log::Error("level resource \"{}\" has no Level component on its root", path);
    currentLevelID = id;
    // With a total of 70 this is true for 69 alone. It describes the loaded level and stays
    // unchanged when NextLevelData moves the number on, which lets ReplayLevel and SkipNewLevel
    // tell 69 just finished from 70 just finished.
    playBeforeLastLevel = SectionSettings::TotalLevel == id + 1;
    WithBridge([&](Bridge& b) { b.SendEventLoadLevel(currentLevelID); });
    if (UIController* ui = UIController::instance)
        if (GameObject* hint = ui->hintObj.Get(); hint && !hint->ActiveSelf()) hint->SetActive(true);
    if (assets) assets->ReleaseLeftBehindBeforeDrawing();
    // A load within the 40 frames of an earlier one replaces its routine, so the waiting starts
    // over for the newest change.
    StopRoutine(memoryReturn);
    if (IsActiveAndEnabled()) memoryReturn = StartRoutine(ReturnMemoryAfterLevelChange());
}

engine::Routine GameController::ReturnMemoryAfterLevelChange() {
    // the old level is freed at the end of the load frame (or of the next one, for a load between frames):
    // what only it used goes then (at that frame's drawing when frames are drawn), before another change can
    // stack a third level's pictures on the two
    co_await engine::NextFrame();
    // Second wait, covering a load made between frames, where the old level is freed one frame
    // later.
    co_await engine::NextFrame();
    if (auto* assets = GetScene().GetSystem<Assets>()) assets->ReleaseLeftBehind();
    // Comes after the release above, so the memory which that release frees is included.
    engine::ReturnFreedMemory();
    // what the renderer gave back for them is returned later: the new level is still coming in, so the few
    // milliseconds go unseen
    for (int frame = 2; frame < 40; ++frame) co_await engine::NextFrame();
    // Two frames have passed before the loop and it adds 38 (2 to 39), so this runs 40 frames
    // after the routine began.
    engine::ReturnFreedMemory();
}

// LoadLevel(5) asks for "Levels/Level_5".
void GameController::LoadLevel(int id) { LoadResource(std::string(LevelPath) + std::to_string(id), id); }

void GameController::LoadLevelAds(int id) { LoadResource(fmt::format("Levels/LevelAds/Level_{}_Ads", id), id); }

// With the default prefix, 31 gives "Levels/NonIntro/Level_31_NoIntro". Level::Start compares the
// instantiated object's name with this ending, so the two have to change together.
void GameController::LoadLevelSkipIntro(int id) {
    LoadResource(fmt::format("{}{}_NoIntro", skipLevelPathHolder, id), id);
}

void GameController::DestroyLevel() {
    // Destruction takes effect at the end of a frame, but the references are cleared right away,
    // so CurrentLevel stops returning the old level immediately. Calling this with nothing loaded
    // just releases unused assets.
    if (GameObject* obj = currentLevelObject.Get()) GetScene().Destroy(*obj);
    currentLevelObject = {};
    currentLevel = {};
    if (auto* assets = GetScene().GetSystem<Assets>()) assets->ReleaseUnused();
}

// Moves the number on while the finished level is still in the scene. Winning 10 with the frontier
// at 10 makes number, frontier and stored level 11. Winning 4 leaves the frontier at 10 and stores
// 5. Winning an unlocked 20 moves the number to 21 but stores 10.
void GameController::NextLevelData() {
    const int frontier = SectionSettings::BiggestPlayLevel();
    // a level played beyond the frontier must not leave Play pointing at a locked level
    const bool beyond = isAdUnlockedLevel || currentLevelID > frontier;
    if (currentLevelID == frontier) SectionSettings::SetBiggestPlayLevel(ClampLevel(frontier + 1));
    currentLevelID = ClampLevel(currentLevelID + 1);
    // Reads the frontier again because the line above may have raised it.
    SectionSettings::SetCurrentLevel(beyond ? SectionSettings::BiggestPlayLevel() : currentLevelID);
}

// Loads the same number again without progress. It fits a level that has not been won, since after
// a win the number already names the next one.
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
    // After winning 5 the number is 6, so 5 is loaded. At the end the number cannot grow: with a
    // total of 70, winning 69 leaves 70 with the flag set and loads 69, while winning 70 leaves 70
    // with the flag clear and loads 70.
    const bool lastWon = currentLevelID == SectionSettings::TotalLevel && !playBeforeLastLevel;
    LoadLevel(lastWon ? currentLevelID : currentLevelID - 1);
}

void GameController::ReplayLevelAdsWin() {
    if (Level* level = CurrentLevel(); level && level->levelType == LevelType::AdsLevel) retruningFromAdsLevel = true;
    // The number is already one past the level won, so 32 means that 31 is replayed and 52 means
    // 51; those two come back in their variant without the intro.
    if (currentLevelID == 32) LoadLevelSkipIntro(31);
    else if (currentLevelID == 52) LoadLevelSkipIntro(51);
    else LoadLevel(currentLevelID - 1);
}

// A loss does not move the number, so no step back is needed here.
void GameController::ReplayLevelAdsLose() { LoadLevelAds(currentLevelID); }

// No increment: NextLevelData has already moved the number on.
void GameController::NextLevel() { LoadLevel(currentLevelID); }

void GameController::OnSkipLevelButtonClick() {
    const RewardContext asked(*this);
    WithBridge([this, asked](Bridge& b) {
        ComponentRef<GameController> self(this);
        b.ShowRewardedAd([self, asked] {
            GameController* gc = self.Get();
            if (gc && asked.StillHolds(*gc, "skip")) gc->SkipNewLevel();
        });
    });
}

void GameController::OpenLevelListAtTop() { Screens::ListAtTop(); }

// Treats the level as passed, then fades and loads what follows. A level behind the frontier leads
// to its successor, any other to the frontier: skipping 4 loads 5, skipping 10 at frontier 10
// loads 11, and skipping an unlocked 20 at frontier 10 returns to 10.
void GameController::SkipNewLevel() {
    const int total = SectionSettings::TotalLevel;
    if (currentLevelID == total && !playBeforeLastLevel) return;
    // Must be decided before NextLevelData. At level 9 with frontier 10 it is true, but after the
    // step 10 < 10 would be false.
    const bool older = currentLevelID < SectionSettings::BiggestPlayLevel();
    // Catches the case the first check lets through: the last number is reached while the flag
    // still describes the level before it.
    if (!older && currentLevelID == total) return;
    // Leaving Play makes GamePlay::CanAct refuse further taps while the fade runs.
    currentState = State::UI;
    NextLevelData();
    ComponentRef<GameController> self(this);
    Callback<> continuation;
    if (older) {
        continuation = [self] {
            GameController* gc = self.Get();
            if (!gc) return;
            // The flag still describes the level being left, so going from 69 to 70 loads 70 and
            // does not open the list.
            if (gc->currentLevelID != SectionSettings::TotalLevel || gc->playBeforeLastLevel)
                gc->LoadLevel(gc->currentLevelID);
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
            // Repeated after LoadLevel because a failed load leaves the number untouched, which
            // for an unlocked level would be its successor beyond the frontier.
            gc->currentLevelID = frontier;
            gc->isAdUnlockedLevel = false;
        };
    }
    Screens::FadeThen(continuation);
}

// Offers the advertisement just when a hint can still be earned, and checks the level again when
// the reward arrives, because play may have gone on in between.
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
    const RewardContext asked(*this);
    WithBridge([self, asked](Bridge& b) {
        b.ShowRewardedAd([self, asked] {
            GameController* gc = self.Get();
            if (!gc || !asked.StillHolds(*gc, "hint")) return;
            Level* lv = gc->CurrentLevel();
            if (!lv) return;
            lv->UseHint();
            const HintManager* h = lv->hintManagerScript.Get();
            // UseHint does nothing when the hint button is hidden, so sound and event wait until a
            // hint is really showing.
            if (!h || !h->IsCurrentHintActive()) return;
            if (SoundManager* sm = SoundManager::instance) sm->PlayAudioClip(sm->hintButton);
            WithBridge([gc](Bridge& br) { br.SendEventShowHint(gc->currentLevelID); });
        });
    });
}

// A level that already has an outcome is ignored, so progress is not counted twice.
void GameController::DOWin() {
    Level* level = CurrentLevel();
    if (!level || level->isWin || level->isLose) return;
    // Has to be stored before NextLevelData changes the number. Win is also called first, so
    // whatever it reads at once still sees the level that was won.
    wonLevelID = currentLevelID;
    level->Win(AfterOutcome(*this, *level, &UIController::winPopup, 1.0f, AdMoment::WinSequence));
    NextLevelData();
}

void GameController::DOLose() {
    Level* level = CurrentLevel();
    if (!level || level->isWin || level->isLose) return;
    // No progress is touched, so the number still names the lost level for a retry.
    level->Lose(AfterOutcome(*this, *level, &UIController::losePopup, 0.9f, AdMoment::LoseSequence));
}

void GameController::OnClickShopUIBttn() { Screens::ToShop(); }

// Field takes the members set up as configuration, State the values that change during play,
// Operation the methods callable by name. The strings do not follow a C++ rename.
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
