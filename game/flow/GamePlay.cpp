#include "game/flow/GamePlay.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/flow/GameController.h"
#include "game/flow/Level.h"
#include "game/flow/Screens.h"
#include "game/flow/UIController.h"
#include "game/model/SectionSettings.h"
#include "game/select/ListLevel.h"
#include "game/services/Bridge.h"
#include "game/show/SoundManager.h"

namespace figura {

using namespace engine;

void GamePlay::OnOpen() {
    busy = false;
    Owner().SetActive(true);
    if (GameController* gc = GameController::instance) gc->currentState = State::Play;
    WithBridge([](Bridge& b) { b.ShowMaxBannerAd(); });
}

void GamePlay::OnClose() {
    if (GameController* gc = GameController::instance) gc->currentState = State::UI;
    WithBridge([](Bridge& b) { b.ShowAdmobBannerAd(); });
    Owner().SetActive(false);
}

bool GamePlay::CanAct() const {
    const GameController* gc = GameController::instance;
    if (!gc || gc->currentState != State::Play || busy) return false;
    const Level* level = gc->CurrentLevel();
    // the end sequences count as over: a shop or skip opened there would reopen the HUD on a finished level
    return level && !level->isWin && !level->isLose && !level->isMovingCamera && !level->winGameSequenceRoutine &&
           !level->loseGameSequenceRoutine;
}

void GamePlay::OnClickSkipLevel() {
    if (!CanAct()) return;
    if (GameController* gc = GameController::instance) gc->OnSkipLevelButtonClick();
}

void GamePlay::OnClickHint() {
    if (!CanAct()) return;
    if (GameController* gc = GameController::instance) gc->WatchHintVideo();
}

void GamePlay::OnClickShopUIBttn() {
    if (!CanAct()) return;
    UIController* ui = UIController::instance;
    if (!ui) return;
    busy = true;
    ComponentRef<GamePlay> self(this);
    ui->StartFadeScreen([self] {
        if (UIController* u = UIController::instance) u->ShowShopUI();
        if (GamePlay* hud = self.Get()) hud->OnClose();
    });
    if (SoundManager* sm = SoundManager::instance) sm->PlayBackgroundSound(sm->listMusicSelectLevel);
}

void GamePlay::OnClickSelectLevel() {
    if (!CanAct()) return;
    GameController* gc = GameController::instance;
    UIController* ui = UIController::instance;
    if (!gc || !ui) return;
    busy = true;
    ComponentRef<GamePlay> self(this);
    Callback<> continuation = [self] {
        GameController* g = GameController::instance;
        if (UIController* u = UIController::instance)
            if (ListLevel* list = u->listLevel.Get()) list->OnOpen(false, false);
        if (GamePlay* hud = self.Get()) hud->OnClose();
        if (!g) return;
        g->DestroyLevel();
        Screens::AdvertisementMoment(AdMoment::InLevelSelectButton, g->currentLevelID);
    };
    const bool older = gc->currentLevelID < SectionSettings::BiggestPlayLevel();
    ui->StartFadeScreen(continuation);
    if (SoundManager* sm = SoundManager::instance) sm->PlayBackgroundSound(sm->listMusicSelectLevel);
    if (!older) {
        const int frontier = SectionSettings::BiggestPlayLevel();
        SectionSettings::SetCurrentLevel(frontier);
        gc->currentLevelID = frontier;
        gc->isAdUnlockedLevel = false;
    }
}

void GamePlay::RegisterBindings(ComponentBindings<GamePlay>& b) {
    b.Field<&GamePlay::levelName>("levelName")
        .Field<&GamePlay::btnSkip>("btnSkip")
        .Field<&GamePlay::btnHint>("btnHint")
        .Operation<&GamePlay::OnOpen>("OnOpen")
        .Operation<&GamePlay::OnClose>("OnClose")
        .Operation<&GamePlay::OnClickSelectLevel>("OnClickSelectLevel")
        .Operation<&GamePlay::OnClickShopUIBttn>("OnClickShopUIBttn")
        .Operation<&GamePlay::OnClickSkipLevel>("OnClickSkipLevel")
        .Operation<&GamePlay::OnClickHint>("OnClickHint");
}

} // namespace figura
