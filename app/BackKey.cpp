/*
 * Turns a back press into a click on the close button of the topmost open screen. Press first
 * refuses while an advertisement or the fade runs, or when the scene has no Canvas. It then walks
 * a fixed table and clicks the first button that is active, interactable and open by its entry's
 * test. The table's order therefore decides which screen closes, and one press closes at most one
 * of them.
 */
#include "app/BackKey.h"

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderDevice.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/flow/UIController.h"
#include "sdk/LocalAdStage.h"
#include "sdk/ServiceHub.h"

#include <array>
#include <string_view>

namespace figura {

using namespace engine;

namespace {

// How an entry proves its screen is open: by the button's position, or by the settings flag.
enum class When { OnScreen, SettingsOpen };

struct CloseButton {
    std::string_view path;
    When when;
};

// below the scene's canvas, top of the screen stack first
constexpr std::array CLOSE_BUTTONS{
    CloseButton{"RatePopup/Container/BtnClose", When::OnScreen},
    CloseButton{"Shop/Panel/BtnClose", When::OnScreen},               // the shop slides off screen rather than hiding
    CloseButton{"MainMenu/Settings/BtnSettings", When::SettingsOpen}, // the same button opens and closes
    CloseButton{"ListLevel/Container/BtnBack", When::OnScreen},
};

bool IsOnScreen(Scene& scene, const GameObject& obj) {
    const auto* rect = obj.GetComponent<RectTransform>();
    const auto* device = scene.GetSystem<RenderDevice>();
    // Without a rectangle or a device there is no position to test, so an active button counts as
    // on screen.
    if (!rect || !device) return true;
    const Vec2 c = rect->ScreenRect().Center();
    const PixelSize screen = device->ScreenSize();
    return c.x >= 0.0f && c.y >= 0.0f && c.x <= static_cast<float>(screen.width) &&
           c.y <= static_cast<float>(screen.height);
}

} // namespace

bool BackKey::Press(Scene& scene) {
    if (scene.clock.IsPausedFor(PauseReason::Advertisement)) return false;
    if (auto* hub = scene.GetSystem<sdk::ServiceHub>(); hub && hub->AdStage().IsShowing()) return false;
    GameObject* canvas = scene.Find("Canvas");
    if (!canvas) return false;
    if (const GameObject* fade = canvas->FindPath("Fade"); fade && fade->ActiveInHierarchy()) return false;
    const UIController* ui = UIController::instance;
    for (const CloseButton& entry : CLOSE_BUTTONS) {
        GameObject* obj = canvas->FindPath(entry.path);
        if (!obj || !obj->ActiveInHierarchy()) continue;
        auto* button = obj->GetComponent<Button>();
        if (!button || !button->IsInteractable()) continue;
        // A null controller counts as settings closed, so the press cannot open them.
        const bool open = entry.when == When::OnScreen ? IsOnScreen(scene, *obj) : ui && ui->settingGroupShowing;
        if (!open) continue;
        Log::Debug("back key: {}", entry.path);
        button->Click();
        return true;
    }
    return false;
}

} // namespace figura
