#include "game/select/ListLevel.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/Log.h"
#include "game/flow/GameController.h"
#include "game/flow/UIController.h"

namespace figura {

using namespace engine;

void ListLevel::Awake() { ClaimInstance(instance, *this); }

void ListLevel::OnDestroy() { ReleaseInstance(instance, *this); }

void ListLevel::OnOpen(bool scrollToFirst, bool firstOpen) {
    Log::Info("ListLevel.OnOpen({}, {}): the level list is not built yet", scrollToFirst, firstOpen);
    Owner().SetActive(true);
    if (GameController* gc = GameController::instance) gc->currentState = State::UI;
}

void ListLevel::OnClickBackToMainMenu() {
    Owner().SetActive(false);
    if (UIController* ui = UIController::instance) ui->BackToMain();
}

void ListLevel::RegisterBindings(ComponentBindings<ListLevel>& b) {
    b.Operation<&ListLevel::OnClickBackToMainMenu>("OnClickBackToMainMenu");
}

} // namespace figura
