#include "game/services/RemoteConfigTargets.h"

#include "game/services/AdsManager.h"
#include "game/services/CrossAdsManager.h"
#include "sdk/IBannerAd.h"

namespace figura {

RemoteConfigTargets GameRemoteConfigTargets() {
    // the ad service checks the values against its own bounds again; a refused one keeps the current value
    return {
        [](int seconds) {
            if (AdsManager* ads = AdsManager::Instance()) ads->SetAdDuration(static_cast<float>(seconds));
        },
        [](int seconds) {
            if (AdsManager* ads = AdsManager::Instance()) ads->SetBannerRefreshTime(static_cast<float>(seconds));
        },
        [](const std::string& records) {
            if (CrossAdsManager* cross = CrossAdsManager::Instance()) cross->InitCrossAds(records);
        },
    };
}

} // namespace figura
