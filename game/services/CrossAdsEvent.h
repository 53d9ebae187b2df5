#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/model/CrossAdsPlace.h"

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
}

/// A screen's place for the cross-promotion panel: the container it is moved into and its scale.
class CrossAdsEvent final : public CrossAdsPlace {
public:
    static constexpr float SHOW_DELAY = 0.5f;

    /// The UI rectangle the panel is placed in.
    engine::ObjectRef container;
    float scale = 1.0f;

    /// Asks the bridge to show the panel in `container` at `scale` after SHOW_DELAY seconds.
    void ShowCrossAds() override;
    void HideCrossAds() override;

    static void RegisterBindings(engine::ComponentBindings<CrossAdsEvent>& b);
};

} // namespace figura
