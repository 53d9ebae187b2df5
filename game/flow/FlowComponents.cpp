/*
 * Binds the flow component types to the string names under which the registry knows them, in one
 * call made with a caller-owned registry. The strings stand apart from the C++ class names, so
 * renaming a class leaves its registered name as it was.
 */
#include "game/flow/FlowComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "game/flow/CameraSizeSetter.h"
#include "game/flow/Characters.h"
#include "game/flow/GameController.h"
#include "game/flow/GamePlay.h"
#include "game/flow/Level.h"
#include "game/flow/LosePopup.h"
#include "game/flow/Screens.h"
#include "game/flow/Tutorial.h"
#include "game/flow/UIController.h"
#include "game/flow/WinPopup.h"

namespace figura {

void RegisterFlowComponents(engine::ComponentRegistry& registry) {
    // Awake of both GameController and Level makes this call too, so it has to tolerate being
    // repeated.
    Screens::InstallFlowModel();
    registry.Register<GameController>("GameController");
    registry.Register<CameraSizeSetter>("CameraSizeSetter");
    registry.Register<ScaleScreen>("ScaleScreen");
    registry.Register<Level>("Level");
    registry.Register<LevelLaunchControl>("LevelLaunchControl");
    registry.Register<UIController>("UIController");
    registry.Register<GamePlay>("GamePlay");
    registry.Register<WinPopup>("WinPopup");
    registry.Register<LosePopup>("LosePopup");
    registry.Register<Tutorial>("Tutorial");
    registry.Register<Characters>("Characters");
    registry.Register<OtherAction>("OtherAction");
}

} // namespace figura
