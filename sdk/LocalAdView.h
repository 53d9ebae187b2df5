#pragma once

#include "engine/core/Component.h"

#include <string>

namespace figura::engine {
class Button;
class Scene;
class Text;
} // namespace figura::engine

namespace figura::sdk {

class LocalAdStage;

/// Draws the local ad stage with the interface module: while a full-screen ad is up, a dark full-screen
/// overlay (it also swallows taps meant for the game) with the format, the countdown and a close button;
/// while a banner is visible, a strip at the bottom. It only mirrors LocalAdStage each frame; closing
/// early goes through LocalAdStage::CloseCurrent.
class LocalAdView final : public engine::Component {
public:
    /// Above every game canvas.
    int sortOrder = 30000;

    void Awake() override;
    void Update() override;

    /// The countdown text shown now ("" while hidden); for tests and the driver.
    [[nodiscard]] std::string CountdownText() const;
    [[nodiscard]] bool OverlayShown() const;
    [[nodiscard]] bool BannerShown() const;
    /// Presses the overlay's close button as the player would.
    void PressClose();

    /// Makes the view object ("LocalAdView") in `scene` unless one exists; returns it.
    static LocalAdView& Ensure(engine::Scene& scene);

private:
    [[nodiscard]] LocalAdStage* Stage() const;

    engine::ObjectRef overlay;
    engine::ObjectRef banner;
    engine::ComponentRef<engine::Text> title;
    engine::ComponentRef<engine::Text> countdown;
    engine::ComponentRef<engine::Text> bannerText;
    engine::ComponentRef<engine::Button> closeButton;
};

} // namespace figura::sdk
