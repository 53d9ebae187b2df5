#include "game/services/CrossAdsEvent.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/Log.h"

namespace figura {

using namespace engine;

void CrossAdsEvent::ShowCrossAds() {
    Log::Debug("CrossAdsEvent.ShowCrossAds: not built yet");
}

void CrossAdsEvent::HideCrossAds() {
    Log::Debug("CrossAdsEvent.HideCrossAds: not built yet");
}

void CrossAdsEvent::RegisterBindings(ComponentBindings<CrossAdsEvent>& b) {
    b.Operation<&CrossAdsEvent::ShowCrossAds>("ShowCrossAds").Operation<&CrossAdsEvent::HideCrossAds>("HideCrossAds");
}

} // namespace figura
