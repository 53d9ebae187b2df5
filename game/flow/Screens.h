#pragma once

#include "game/flow/Callback.h"
#include "game/services/AdMoments.h"

#include <functional>

namespace figura {

class GameController;
class GamePlay;
class UIController;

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

/// The first screen once the game starts: straight into the level on a first open, the list from its top
/// after the last level, else the main menu's music; the cross-promotion panel follows half a second later.
void FirstScreen(UIController& ui);

/// From the main menu, under the fade: into the level being played, with the HUD; or into the level list.
void MenuToLevel(UIController& ui);
void MenuToList(UIController& ui);

/// Under the fade: the shop, from anywhere (the game controller's button) or from the HUD, which closes.
/// From the HUD, `taken` runs once the change is sure to happen, before the fade starts.
void ToShop();
void HudToShop(GamePlay& hud, const std::function<void()>& taken);

/// From the HUD, under the fade: the level list, the level left and the interstitial moment after it; a
/// level older than the furthest one reached gives way to that one. `taken` as for the shop.
void HudToList(GamePlay& hud, const std::function<void()>& taken);

/// The shop closes: back to the popup it was opened over, else to the level with its HUD, else to the menu.
void ShopClosed(UIController& ui);

/// Lets the parts below the flow read the controllers and raise their intents through the model (called when
/// the flow registers and when its controllers wake; once is enough).
void InstallFlowModel();

/// Under the fade of a level's bonus spot: the interstitial moment, whichever end screen is up closed, the
/// advertisement variant of level `id` loaded, the list closed, the HUD and the gameplay music on.
void LoadAdsVariantFromSpot(int id);

} // namespace Screens

} // namespace figura
