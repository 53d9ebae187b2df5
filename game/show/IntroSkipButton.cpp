#include "game/show/IntroSkipButton.h"

#include "engine/assets/ComponentBindings.h"
#include "game/flow/GameController.h"
#include "game/model/PrefKeys.h"
#include "game/model/PrefsX.h"

namespace figura {

using namespace engine;

void IntroSkipButton::Start() {
    GameObject* button = skipIntroButton.Get();
    if (!button) return;
    const GameController* gc = GameController::instance;
    const int level = gc ? gc->currentLevelID : 0;
    // the launch record of this run is written after the start-up pass, so this reads the earlier runs
    button->SetActive(PrefsX::GetInt(PrefKeys::LevelLaunched(level), 0) == 1);
}

void IntroSkipButton::HideSkipButton() {
    if (GameObject* button = skipIntroButton.Get()) button->SetActive(false);
}

void IntroSkipButton::RegisterBindings(ComponentBindings<IntroSkipButton>& b) {
    b.Field<&IntroSkipButton::skipIntroButton>("skipIntroButton")
        .Operation<&IntroSkipButton::HideSkipButton>("HideSkipButton");
}

} // namespace figura
