#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "game/flow/Callback.h"

#include <memory>
#include <vector>

namespace figura {

namespace engine {
class Button;
class Image;
class Sprite;
template <class T> class ComponentBindings;
} // namespace engine

class CrossAdsEvent;
class GamePlay;
class ListLevel;
class LosePopup;
class WinPopup;

/// The screen controller: main menu, the full-screen fade behind every screen change, the dim panel behind
/// popups, the settings group with the sound and music switches, the shop's show and hide, the privacy
/// button, and the choice of the first screen at start-up.
class UIController final : public engine::Component {
public:
    static inline UIController* instance = nullptr; ///< non-owning

    engine::ComponentRef<ListLevel> listLevel;
    engine::ComponentRef<WinPopup> winPopup;
    engine::ComponentRef<LosePopup> losePopup;
    /// The HUD's hint button: shown on every level load, hidden while a hint is in use.
    engine::ObjectRef hintObj;
    engine::ComponentRef<engine::Button> extraButton;
    /// Dim panel behind popups (its alpha is animated).
    engine::ComponentRef<engine::Image> panelPopup;
    engine::ObjectRef menuObj;
    /// Full-screen fade image (its alpha is animated).
    engine::ComponentRef<engine::Image> fadeScreen;
    engine::ComponentRef<CrossAdsEvent> crossAds;
    engine::ComponentRef<GamePlay> gamePlay;
    /// The settings group's buttons, each with tween animations "In" and "Out".
    std::vector<engine::ObjectRef> listSettingButton;
    engine::ComponentRef<engine::Image> musicImage;
    std::shared_ptr<const engine::Sprite> musicEnableSprite;
    std::shared_ptr<const engine::Sprite> musicDisableSprite;
    engine::ComponentRef<engine::Image> soundImage;
    std::shared_ptr<const engine::Sprite> soundEnableSprite;
    std::shared_ptr<const engine::Sprite> soundDisableSprite;
    /// Holder of the skin shop; its ShopContainer's container is the moving panel.
    engine::ObjectRef shopUIHolder;
    engine::ComponentRef<engine::Button> shopHomeUIHolder;
    engine::ComponentRef<engine::Button> nextGamePlayBttn;
    engine::ComponentRef<engine::Button> hintGamePlayButton;
    engine::ComponentRef<engine::Button> shopAdsBttn;
    bool settingGroupShowing = false;
    bool isPlaySettingAnim = false;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    /// The level list: its registered instance, or the configured one while it has not woken yet.
    [[nodiscard]] static ListLevel* LevelList();

    void StartFadeScreen(Callback<> callback);
    void EndFadeScreen();
    void ShowShopUI();
    void HideShopUI();
    /// Places the shop's panel at `localPosition` and shows its holder (far away means out of sight).
    void MoveShopContainer(engine::Vec2 localPosition);
    void BackToMain();
    void HideMainMenu();
    void OnPlayButtonClick();
    void OnClickSelectLevel();
    void OnSettingButtonClick();
    void OnMusicButtonClick();
    void OnSoundButtonClick();
    void OnClickPrivacy();
    void FadeInPanel();
    void FadeInPanelForLoading();
    void FadeOutPanel();
    engine::Routine FadeIn(float target, engine::ComponentRef<engine::Image> image, float time, Callback<> callback);
    engine::Routine FadeOut(engine::ComponentRef<engine::Image> image, float time, Callback<> onComplete);
    void ZoomInSetting();
    void ZoomOutSetting();
    void ResetZoomSetting();
    void UpdateMusicState();
    void UpdateSoundState();

    static void RegisterBindings(engine::ComponentBindings<UIController>& b);

private:
    void RestartSettingAnimations(const char* id);
    /// The dim panel's running fade: a new one replaces it.
    engine::RoutineHandle panelFade;
};

} // namespace figura
