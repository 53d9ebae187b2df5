#include "game/show/IntroSkipButton.h"

#include "engine/assets/ComponentBindings.h"
#include "game/model/LevelModel.h"
#include "game/model/LevelRecord.h"

namespace figura {

using namespace engine;

void IntroSkipButton::Start() {
    GameObject* button = skipIntroButton.Get();
    if (!button) return;
    const int level = LevelModel::Number();
    // the launch record of this run is written after the start-up pass, so this reads the earlier runs
    button->SetActive(LevelRecord::Launched(level));
}

void IntroSkipButton::HideSkipButton() {
    if (GameObject* button = skipIntroButton.Get()) button->SetActive(false);
}

void IntroSkipButton::RegisterBindings(ComponentBindings<IntroSkipButton>& b) {
    b.Field<&IntroSkipButton::skipIntroButton>("skipIntroButton")
        .Operation<&IntroSkipButton::HideSkipButton>("HideSkipButton");
}

} // namespace figura
