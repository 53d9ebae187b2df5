/*
 * Joins the controllers, the HUD, the level list, the shop and the popups into whole screen
 * changes. Most changes made under the fade pass a continuation to StartFadeScreen, which runs it
 * once the screen is covered, while music and state changes written after that call normally
 * happen as the fade begins. Because time passes in between, continuations look their controllers
 * up again or hold a ComponentRef instead of a raw pointer. GameController's state and current
 * level are the shared facts that decide where closing the shop leads. LiveFlow offers the same
 * actions to lower layers through FlowModel.
 */
#include "game/flow/Screens.h"

#include "engine/core/GameObject.h"
#include "game/flow/GameController.h"
#include "game/flow/GamePlay.h"
#include "game/flow/Level.h"
#include "game/flow/LosePopup.h"
#include "game/flow/UIController.h"
#include "game/flow/WinPopup.h"
#include "game/model/LevelModel.h"
#include "game/model/SectionSettings.h"
#include "game/model/TaskUtil.h"
#include "game/select/ListLevel.h"
#include "game/services/Bridge.h"
#include "game/services/CrossAdsEvent.h"
#include "game/show/SoundManager.h"

namespace figura::Screens {

void BackToFrontierInMemory(GameController& gc) {
    const int frontier = SectionSettings::BiggestPlayLevel();
    // The stored number and the controller's copy are written together, so a later read of either
    // gives the same level.
    SectionSettings::SetCurrentLevel(frontier);
    gc.currentLevelID = frontier;
}

void AdvertisementMoment(AdMoment moment, int currentLevel) {
    // A moment of another kind is ignored here before its threshold is even looked at.
    if (AdMoments::KindOf(moment) != AdKind::Interstitial || !AdMoments::InterstitialWanted(moment, currentLevel))
        return;
    WithBridge([](Bridge& b) { b.ShowInterstitialAd(false); });
}

void FadeThen(const Callback<>& then) {
    if (UIController* ui = UIController::instance) ui->StartFadeScreen(then);
    else then();
}

void OpenHud() {
    if (UIController* ui = UIController::instance)
        if (GamePlay* hud = ui->gamePlay.Get()) hud->OnOpen();
}

void CloseHud() {
    if (UIController* ui = UIController::instance)
        if (GamePlay* hud = ui->gamePlay.Get()) hud->OnClose();
}

void OpenList(bool scrollToFirst, bool firstOpen) {
    if (ListLevel* list = UIController::LevelList()) list->OnOpen(scrollToFirst, firstOpen);
}

void ListAtTop() {
    OpenList(true, false);
    SoundManager::PlayMusicList(&SoundManager::listMusicSelectLevel);
}

void StartLevelFromList(int id) {
    if (SoundManager* sm = SoundManager::instance) sm->PlayAudioClip(sm->choiceLevel);
    WithBridge([](Bridge& b) { b.ShowInterstitialAd(false); });
    if (GameController* gc = GameController::instance) {
        // The state is set before the load, so whatever LoadLevel does to it has the last word.
        gc->currentState = State::Play;
        gc->LoadLevel(id);
    }
    UIController* ui = UIController::instance;
    if (ui)
        if (ListLevel* list = ui->listLevel.Get()) list->OnClose();
    OpenHud();
    if (SoundManager* sm = SoundManager::instance) sm->PlayBackgroundSound(sm->listMusicGamePlay);
}

void ListOpened() {
    // ShopClosed reads this state later to choose between a level and the menu.
    if (GameController* gc = GameController::instance) gc->currentState = State::UI;
    CloseHud();
}

// True means only that the fade was requested. If `faded` then answers false, the list stays, the
// menu is not opened and `shown` never runs. Both callbacks must be non-empty, as calling an empty
// std::function throws.
bool ListBackToMain(std::function<bool()> faded, std::function<void()> shown) {
    UIController* ui = UIController::instance;
    if (!ui) return false;
    ui->StartFadeScreen([faded = std::move(faded), shown = std::move(shown)] {
        if (!faded()) return;
        // The controller is looked up again because it may have gone while the fade ran.
        // BackToMain also destroys the current level.
        if (UIController* u = UIController::instance) u->BackToMain();
        if (SoundManager* sm = SoundManager::instance) sm->PlayBackgroundSound(sm->listMusicMainMenu);
        shown();
    });
    return true;
}

void LoadAdsVariantFromSpot(int id) {
    if (SoundManager* sm = SoundManager::instance) sm->PlayAudioClip(sm->choiceLevel);
    WithBridge([](Bridge& b) { b.ShowInterstitialAd(false); });
    GameController* gc = GameController::instance;
    if (!gc) return;
    // Set before LoadLevelAds on purpose: without a variant the level list opens instead, and
    // ListOpened puts the state back to UI. Setting Play after the load would leave the game in
    // play behind the list.
    gc->currentState = State::Play;
    UIController* ui = UIController::instance;
    // whichever end screen is up goes, so none is left over the variant
    if (ui) {
        // Only a popup that is actually up gets OnClose, so a hidden one does not run its closing
        // steps.
        if (WinPopup* w = ui->winPopup.Get(); w && w->Owner().ActiveInHierarchy()) w->OnClose();
        if (LosePopup* l = ui->losePopup.Get(); l && l->Owner().ActiveInHierarchy()) l->OnClose();
    }
    gc->LoadLevelAds(id);
    if (!gc->CurrentLevel()) return; // no variant: the level list is open instead
    if (ListLevel* list = UIController::LevelList()) list->OnClose();
    OpenHud();
    SoundManager::PlayMusicList(&SoundManager::listMusicGamePlay);
}

namespace {

void HideCrossAds(const UIController& ui) {
    if (CrossAdsEvent* ads = ui.crossAds.Get()) ads->HideCrossAds();
}

/// The shop's panel out of sight.
constexpr engine::Vec2 SHOP_AWAY{2000.0f, -2000.0f};

} // namespace

void FirstScreen(UIController& ui) {
    GameController* gc = GameController::instance;
    if (SectionSettings::FirstOpen()) {
        // The flag is cleared before the level is loaded, so this branch is taken for one start
        // only.
        SectionSettings::SetFirstOpen(false);
        ui.HideMainMenu();
        if (GamePlay* hud = ui.gamePlay.Get()) hud->OnOpen();
        SoundManager::PlayMusicList(&SoundManager::listMusicGamePlay);
        if (gc) gc->LoadLevel(gc->currentLevelID);
    } else if (gc && gc->currentLevelID == SectionSettings::TotalLevel) {
        if (ListLevel* list = ui.listLevel.Get()) list->OnOpen(true, false);
        SoundManager::PlayMusicList(&SoundManager::listMusicSelectLevel);
        ui.HideMainMenu();
    } else {
        SoundManager::PlayMusicList(&SoundManager::listMusicMainMenu);
    }
    // The reference is resolved again after the delay, so a controller destroyed in that half
    // second shows no panel.
    engine::ComponentRef<UIController> self(&ui);
    TaskUtil::Delay(
        ui,
        [self] {
            if (UIController* u = self.Get())
                if (CrossAdsEvent* ads = u->crossAds.Get()) ads->ShowCrossAds();
        },
        0.5f);
}

void MenuToLevel(UIController& ui) {
    if (SoundManager* sm = SoundManager::instance) sm->PlayAudioClip(sm->playButton);
    engine::ComponentRef<UIController> self(&ui);
    // The load waits for full cover, while the music and the cross-promotion panel below change as
    // the fade starts. When StartFadeScreen has no image or tween system it runs this lambda at
    // once, so the load then comes before them.
    ui.StartFadeScreen([self] {
        UIController* u = self.Get();
        if (!u) return;
        GameController* gc = GameController::instance;
        if (gc) gc->LoadLevel(gc->currentLevelID);
        // The menu is hidden before the check below, because it must go whether the level or the
        // level list comes up.
        u->HideMainMenu();
        // a level that could not be loaded has opened the level list instead: no HUD over it
        if (gc && !gc->CurrentLevel()) return;
        if (GamePlay* hud = u->gamePlay.Get()) hud->OnOpen();
    });
    SoundManager::PlayMusicList(&SoundManager::listMusicGamePlay);
    HideCrossAds(ui);
}

void MenuToList(UIController& ui) {
    engine::ComponentRef<UIController> self(&ui);
    ui.StartFadeScreen([self] {
        UIController* u = self.Get();
        if (!u) return;
        u->HideMainMenu();
        // The second argument marks this as the first opening; HudToList, which reaches the same
        // list from a level, passes false.
        if (ListLevel* list = u->listLevel.Get()) list->OnOpen(false, true);
    });
    SoundManager::PlayMusicList(&SoundManager::listMusicSelectLevel);
    HideCrossAds(ui);
}

void ToShop() {
    if (UIController* ui = UIController::instance) {
        engine::ComponentRef<UIController> uiRef(ui);
        ui->StartFadeScreen([uiRef] {
            if (UIController* u = uiRef.Get()) u->ShowShopUI();
        });
    }
    SoundManager::PlayMusicList(&SoundManager::listMusicSelectLevel);
}

void HudToShop(GamePlay& hud, const std::function<void()>& taken) {
    UIController* ui = UIController::instance;
    if (!ui) return;
    // Called only after the last early return, so a press that leads nowhere does not use up
    // whatever the HUD guards with it.
    taken();
    engine::ComponentRef<GamePlay> self(&hud);
    ui->StartFadeScreen([self] {
        if (UIController* u = UIController::instance) u->ShowShopUI();
        // The HUD closes under the cover, after the shop has been placed, so neither step is seen.
        if (GamePlay* h = self.Get()) h->OnClose();
    });
    SoundManager::PlayMusicList(&SoundManager::listMusicSelectLevel);
}

void HudToList(GamePlay& hud, const std::function<void()>& taken) {
    GameController* gc = GameController::instance;
    UIController* ui = UIController::instance;
    if (!gc || !ui) return;
    taken();
    engine::ComponentRef<GamePlay> self(&hud);
    // The level is destroyed only here, under the cover, after the list has opened. The number
    // given to the advertisement moment is read at that time, so with a running fade it already
    // reflects the change to the frontier made below.
    Callback<> continuation = [self] {
        GameController* g = GameController::instance;
        if (UIController* u = UIController::instance)
            if (ListLevel* list = u->listLevel.Get()) list->OnOpen(false, false);
        if (GamePlay* h = self.Get()) h->OnClose();
        if (!g) return;
        g->DestroyLevel();
        AdvertisementMoment(AdMoment::InLevelSelectButton, g->currentLevelID);
    };
    // Decided before the fade is requested, since the continuation may run inside that call. With
    // a furthest level of 12, leaving level 7 keeps 7 as the current level and the unlock flag as
    // it was; leaving level 12 writes 12 to the store and clears the flag.
    const bool older = gc->currentLevelID < SectionSettings::BiggestPlayLevel();
    ui->StartFadeScreen(continuation);
    SoundManager::PlayMusicList(&SoundManager::listMusicSelectLevel);
    if (!older) {
        BackToFrontierInMemory(*gc);
        gc->isAdUnlockedLevel = false;
    }
}

void ShopClosed(UIController& ui) {
    GameController* gc = GameController::instance;
    if (!gc) return;
    // opened over the win or lose popup: back to that popup, never to a HUD over a finished level
    const auto popupOpen = [](const auto& ref) { return ref.Get() && ref.Get()->Owner().ActiveInHierarchy(); };
    // This test has to come first. A popup stands over a finished level that is still loaded while
    // the state is UI, which would otherwise match the second backToLevel case below.
    if (gc->currentState == State::UI && (popupOpen(ui.winPopup) || popupOpen(ui.losePopup))) {
        // Closing the shop means moving its panel away; the holder stays active.
        ui.MoveShopContainer(SHOP_AWAY);
        return;
    }
    auto backToLevel = [&] {
        if (GamePlay* hud = ui.gamePlay.Get()) hud->OnOpen();
        ui.HideMainMenu();
        ui.MoveShopContainer(SHOP_AWAY);
        SoundManager::PlayMusicList(&SoundManager::listMusicGamePlay);
        HideCrossAds(ui);
    };
    if (gc->currentState == State::Play && gc->CurrentLevel()) backToLevel();
    if (gc->currentState == State::UI && gc->CurrentLevel()) backToLevel();
    // No level is loaded, so the player goes back to the menu. It needs no switching on here,
    // because ShowShopUI hides it only while a level is loaded.
    if (gc->currentState == State::UI && !gc->CurrentLevel()) {
        ui.MoveShopContainer(SHOP_AWAY);
        SoundManager::PlayMusicList(&SoundManager::listMusicMainMenu);
        HideCrossAds(ui);
    }
}

namespace {

/// The flow's side of the model: every call reads the live controllers.
class LiveFlow final : public FlowModel {
public:
    [[nodiscard]] GameController* Controller() const override { return GameController::instance; }
    [[nodiscard]] engine::Component* ControllerComponent() const override { return GameController::instance; }
    [[nodiscard]] int LevelNumber() const override {
        const GameController* gc = GameController::instance;
        // Zero stands for "no controller"; callers get a number rather than an error.
        return gc ? gc->currentLevelID : 0;
    }
    [[nodiscard]] int WonLevelNumber() const override {
        const GameController* gc = GameController::instance;
        return gc ? gc->wonLevelID : 0;
    }
    [[nodiscard]] LevelModel* RunningLevel() const override {
        const GameController* gc = GameController::instance;
        return gc ? gc->CurrentLevel() : nullptr;
    }
    [[nodiscard]] engine::GameObject* RunningLevelObject() const override {
        const GameController* gc = GameController::instance;
        return gc ? gc->currentLevelObject.Get() : nullptr;
    }
    void MarkAdUnlockedLevel(bool unlocked) override {
        if (GameController* gc = GameController::instance) gc->isAdUnlockedLevel = unlocked;
    }
    void StartLevelFromList(int id) override { Screens::StartLevelFromList(id); }
    void ListOpened() override { Screens::ListOpened(); }
    bool ListBackToMain(std::function<bool()> faded, std::function<void()> shown) override {
        return Screens::ListBackToMain(std::move(faded), std::move(shown));
    }
    void FadeInPanel() override {
        if (UIController* ui = UIController::instance) ui->FadeInPanel();
    }
    void FadeOutPanel() override {
        if (UIController* ui = UIController::instance) ui->FadeOutPanel();
    }
    [[nodiscard]] engine::Component* ScreenController() const override { return UIController::instance; }
    [[nodiscard]] engine::Image* ScreenFadeImage() const override {
        const UIController* ui = UIController::instance;
        return ui ? ui->fadeScreen.Get() : nullptr;
    }
    void EndScreenFade() override {
        if (UIController* ui = UIController::instance) ui->EndFadeScreen();
    }
    void StartScreenFade(std::function<void()> covered) override {
        // As in FadeThen, the change still happens without a controller, only uncovered. `covered`
        // must not be empty on this path.
        if (UIController* ui = UIController::instance) ui->StartFadeScreen(std::move(covered));
        else covered();
    }
    void LoadAdsVariantFromSpot(int id) override { Screens::LoadAdsVariantFromSpot(id); }
};

} // namespace

void InstallFlowModel() {
    // The static object is built on the first call and lives until the program ends, so the
    // installed pointer outlasts both controllers. Repeated calls install the same object again.
    static LiveFlow flow;
    FlowModel::Install(&flow);
}

} // namespace figura::Screens
