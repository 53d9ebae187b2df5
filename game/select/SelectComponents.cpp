/*
 * Ties each component type of the level select screen and the rating popup to the string name it
 * is registered under, in one call on the given registry; the quoted names are separate from the
 * C++ class names.
 */
#include "game/select/SelectComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "game/select/CrossAdsCellView.h"
#include "game/select/InputManager.h"
#include "game/select/LevelCellView.h"
#include "game/select/LevelRowCellView.h"
#include "game/select/ListLevel.h"
#include "game/select/RateController.h"
#include "game/select/RatePopup.h"

namespace figura {

void RegisterSelectComponents(engine::ComponentRegistry& registry) {
    registry.Register<ListLevel>("ListLevel");
    registry.Register<LevelRowCellView>("LevelRowCellView");
    registry.Register<LevelCellView>("LevelCellView");
    registry.Register<CrossAdsCellView>("CrossAdsCellView");
    registry.Register<InputManager>("InputManager");
    registry.Register<RateController>("RateController");
    registry.Register<RatePopup>("RatePopup");
}

} // namespace figura
