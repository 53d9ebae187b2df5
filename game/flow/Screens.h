#pragma once

#include "game/flow/Callback.h"
#include "game/services/AdMoments.h"

#include <functional>

namespace figura {

class GameController;

/// The screen changes the popups, the HUD and the level list share, in one place.
namespace Screens {

/// Moves the level being played back to the furthest level reached, in memory and in the store.
void BackToFrontierInMemory(GameController& gc);

/// Asks for the interstitial of an advertisement moment when its threshold allows it at `currentLevel`.
void AdvertisementMoment(AdMoment moment, int currentLevel);

/// Runs `then` under the screen fade, or at once when there is no UI controller.
void FadeThen(const Callback<>& then);

/// Opens or closes the HUD, when there is one.
void OpenHud();
void CloseHud();

/// Opens the level list, when there is one.
void OpenList(bool scrollToFirst, bool firstOpen);

/// The level list from its top, with the level-select music (after the last level).
void ListAtTop();

/// From the level list into level `id`: the choice sound, the interstitial, the level, the HUD and its music.
void StartLevelFromList(int id);

/// The level list opened: the game is in the menus and the HUD closes.
void ListOpened();

/// Fades from the list back to the main menu; `faded` says under the fade whether to go on, `shown` runs once
/// the menu and its music are on. False (nothing happens) without a UI controller.
bool ListBackToMain(std::function<bool()> faded, std::function<void()> shown);

/// Lets the parts below the flow read the controllers and raise their intents through the model (called when
/// the flow registers and when its controllers wake; once is enough).
void InstallFlowModel();

/// Under the fade of a level's bonus spot: the interstitial moment, whichever end screen is up closed, the
/// advertisement variant of level `id` loaded, the list closed, the HUD and the gameplay music on.
void LoadAdsVariantFromSpot(int id);

} // namespace Screens

} // namespace figura
