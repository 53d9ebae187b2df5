#include "game/flow/Screens.h"

#include "game/flow/GameController.h"
#include "game/flow/SectionSettings.h"

namespace figura::Screens {

void BackToFrontierInMemory(GameController& gc) {
    const int frontier = SectionSettings::BiggestPlayLevel();
    SectionSettings::SetCurrentLevel(frontier);
    gc.currentLevelID = frontier;
}

} // namespace figura::Screens
