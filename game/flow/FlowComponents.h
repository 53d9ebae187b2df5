#pragma once

namespace figura::engine {
class ComponentRegistry;
}

namespace figura {

/// GameController, CameraSizeSetter, ScaleScreen, Level, LevelLaunchControl, UIController, GamePlay,
/// WinPopup, LosePopup, Tutorial, Characters, OtherAction.
void RegisterFlowComponents(engine::ComponentRegistry& registry);

} // namespace figura
