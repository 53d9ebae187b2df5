#include "game/show/TutorialChecker.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Scene.h"
#include "game/flow/GameController.h"
#include "game/flow/Level.h"
#include "game/puzzle/GrabAndMove.h"

namespace figura {

using namespace engine;

void TutorialChecker::Update() {
    const GameController* gc = GameController::instance;
    const int n = gc ? gc->currentLevelID : 0;
    isWithinTutorialLevels = n >= 1 && n <= 3;
    Level* level = gc ? gc->CurrentLevel() : nullptr;
    const GrabAndMove* drag = level ? level->grabAndMoveScript.Get() : nullptr;
    const bool dragging = drag && drag->isDragging;
    if (isWithinTutorialLevels && hasClicked && dragging) {
        dragTime += GetScene().clock.DeltaTime();
        if (dragTime < DRAG_SECONDS) return;
        level->DisableTutorialAnim();
        hasClicked = false;
        dragTime = 0.0f;
        SetEnabled(false);
    } else if (!dragging) dragTime = 0.0f;
}

void TutorialChecker::RegisterBindings(ComponentBindings<TutorialChecker>& b) {
    b.State<&TutorialChecker::dragTime>("dragTime")
        .State<&TutorialChecker::isWithinTutorialLevels>("isWithinTutorialLevels")
        .State<&TutorialChecker::hasClicked>("hasClicked")
        .Operation<&TutorialChecker::HasClickedTheChar>("HasClickedTheChar");
}

} // namespace figura
