#pragma once

#include "game/services/AdMoments.h"

namespace figura {

class GameController;

/// The screen changes the popups, the HUD and the level list share, in one place.
namespace Screens {

/// Moves the level being played back to the furthest level reached, in memory and in the store.
void BackToFrontierInMemory(GameController& gc);

/// Asks for the interstitial of an advertisement moment when its threshold allows it at `currentLevel`.
void AdvertisementMoment(AdMoment moment, int currentLevel);

} // namespace Screens

} // namespace figura
