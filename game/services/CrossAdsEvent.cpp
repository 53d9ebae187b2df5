/*
 * Passes a screen's show and hide requests on to the bridge, with the container and scale set on
 * the component.
 */
#include "game/services/CrossAdsEvent.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Log.h"
#include "game/services/Bridge.h"

namespace figura {

using namespace engine;

void CrossAdsEvent::ShowCrossAds() {
    GameObject* target = container.Get();
    if (!target) {
        Log::Warn("CrossAdsEvent on \"{}\": no container; the panel is not shown", Owner().Path());
        return;
    }
    // The lambda may capture locals by reference because WithBridge runs it before returning, or
    // not at all when there is no bridge.
    WithBridge([&](Bridge& b) { b.ShowCrossAds(target, scale, SHOW_DELAY); });
}

void CrossAdsEvent::HideCrossAds() {
    // Unlike showing, hiding goes ahead without a container and then passes null.
    WithBridge([&](Bridge& b) { b.HideCrossAds(container.Get()); });
}

void CrossAdsEvent::RegisterBindings(ComponentBindings<CrossAdsEvent>& b) {
    b.Field<&CrossAdsEvent::container>("container")
        .Field<&CrossAdsEvent::scale>("scale")
        .Operation<&CrossAdsEvent::ShowCrossAds>("ShowCrossAds")
        .Operation<&CrossAdsEvent::HideCrossAds>("HideCrossAds");
}

} // namespace figura
