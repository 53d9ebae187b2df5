/*
 * Forwards a tap on the promoted game's panel to a callback, and exposes the panel's fields and
 * its tap operation to the component bindings by name.
 */
#include "game/services/CrossAdsPanel.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/tween/TweenCodecs.h"
#include "engine/ui/Text.h"

namespace figura {

void CrossAdsPanel::ClickCrossAds() {
    // Calling an empty std::function would throw, hence the test.
    if (OnClickCross) OnClickCross();
}

void CrossAdsPanel::RegisterBindings(engine::ComponentBindings<CrossAdsPanel>& b) {
    b.Field<&CrossAdsPanel::parent>("parent")
        .Field<&CrossAdsPanel::textGameName>("textGameName")
        .Field<&CrossAdsPanel::viewFrame>("viewFrame")
        .Field<&CrossAdsPanel::objCrossAds>("objCrossAds")
        .Field<&CrossAdsPanel::curveIn>("curveIn")
        .Operation<&CrossAdsPanel::ClickCrossAds>("ClickCrossAds");
}

} // namespace figura
