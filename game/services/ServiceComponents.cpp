/*
 * Ties the service component types to the names they are registered under, after installing
 * Bridge's requests.
 */
#include "game/services/ServiceComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "game/services/AdsManager.h"
#include "game/services/BaseButton.h"
#include "game/services/Bridge.h"
#include "game/services/CrossAdsManager.h"
#include "game/services/CrossAdsPanel.h"
#include "game/services/InternetConnectionChecker.h"
#include "game/services/ServicesManager.h"
#include "sdk/IBannerAd.h"

namespace figura {

void RegisterServiceComponents(engine::ComponentRegistry& registry) {
    // A static call, so it needs no Bridge object to exist yet.
    Bridge::InstallRequests();
    // The name is a separate string, so renaming a class does not rename its registration.
    registry.Register<Bridge>("Bridge");
    registry.Register<CrossAdsManager>("CrossAdsManager");
    registry.Register<CrossAdsPanel>("CrossAdsPanel");
    registry.Register<ServicesManager>("ServicesManager");
    registry.Register<BaseButton>("BaseButton");
    registry.Register<InternetConnectionChecker>("InternetConnectionChecker");
    registry.Register<AdsManager>("AdsManager");
}

} // namespace figura
