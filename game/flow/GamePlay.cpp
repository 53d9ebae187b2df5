/*
 * Turns HUD button taps into flows of GameController or Screens, each passing through the same
 * guard first. Opening and closing the HUD also sets the controller's state, which that guard
 * reads, so buttons respond only between OnOpen and the next switch to UI.
 */
#include "game/flow/GamePlay.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/flow/GameController.h"
#include "game/flow/Level.h"
#include "game/flow/Screens.h"
#include "game/services/Bridge.h"

namespace figura {

using namespace engine;

void GamePlay::OnOpen() {
    // Clears the flag left set by the fade that led away; without this the reopened HUD would
    // ignore every tap.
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

// Without a controller or a loaded level the answer is false, so the click handlers need no check
// of their own for a missing level.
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
    // The flag is set through a callback, so it changes when Screens runs it and not merely
    // because the button was tapped.
    if (CanAct()) Screens::HudToShop(*this, [this] { busy = true; });
}

void GamePlay::OnClickSelectLevel() {
    if (CanAct()) Screens::HudToList(*this, [this] { busy = true; });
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
