#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <vector>

namespace figura {

namespace engine {
class Image;
template <class T> class ComponentBindings;
} // namespace engine

/// The rating popup: a box that scales in over a shade, a row of stars, and a close button. Which star calls
/// which handler is configured on the stars: here four and five stars rate the game on its store page, one to
/// three close with thanks.
class RatePopup final : public engine::Component {
public:
    /// The box that scales in and out; scale 0 while closed.
    engine::ObjectRef container;
    /// False while the box is still appearing: a close then is ignored.
    bool allowClickClose = false;
    /// The lit star images of the rating row, in order.
    std::vector<engine::ComponentRef<engine::Image>> startsImg;

    static constexpr float OPEN_SECONDS = 0.5f;
    static constexpr float CLOSE_ALLOWED_AFTER = 0.5f;
    static constexpr float DELAYED_ACTION_SECONDS = 0.5f;

    void Show();
    void OnOpen();
    void OnClose();
    void OnRateButtonClick();
    void DelayOnRateButtonClick();
    void DelayOnClose();
    void GoodRateWasGiven();
    void GoodRateWasNotGiven();
    /// Lights the first `count` stars and puts the others out (a star's own tap).
    void LightStars(int count);

    static void RegisterBindings(engine::ComponentBindings<RatePopup>& b);

private:
    engine::Routine AfterDelay(void (RatePopup::*action)(), bool clearStars);
    /// One rating per opening: a second star tap during the delay changes nothing.
    bool rated = false;
};

} // namespace figura
