#include "game/show/TutorialChecker.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Scene.h"
#include "game/model/LevelModel.h"

namespace figura {

using namespace engine;

void TutorialChecker::Update() {
    const int n = LevelModel::Number();
    isWithinTutorialLevels = n >= 1 && n <= 3;
    LevelModel* level = LevelModel::Running();
    const bool dragging = level && level->IsDragging();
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
