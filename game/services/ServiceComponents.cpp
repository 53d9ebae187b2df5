#include "game/services/ServiceComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "game/services/Bridge.h"
#include "game/services/CrossAdsManager.h"
#include "game/services/CrossAdsPanel.h"

namespace figura {

void RegisterServiceComponents(engine::ComponentRegistry& registry) {
    registry.Register<Bridge>("Bridge");
    registry.Register<CrossAdsManager>("CrossAdsManager");
    registry.Register<CrossAdsPanel>("CrossAdsPanel");
}

} // namespace figura
