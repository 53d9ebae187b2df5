#pragma once

namespace figura {

class GameController;

/// The screen changes the popups, the HUD and the level list share, in one place.
namespace Screens {

/// Moves the level being played back to the furthest level reached, in memory and in the store.
void BackToFrontierInMemory(GameController& gc);

} // namespace Screens

} // namespace figura
