#pragma once

#include "engine/core/Component.h"

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
}

/// Shows and hides the cross-promotion panel of a screen.
class CrossAdsEvent final : public engine::Component {
  public:
    void ShowCrossAds();
    void HideCrossAds();

    static void RegisterBindings(engine::ComponentBindings<CrossAdsEvent>& b);
};

} // namespace figura
