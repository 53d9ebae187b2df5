#include "game/services/RemoteConfigTargets.h"

#include "engine/core/Log.h"
#include "game/services/CrossAdsManager.h"

namespace figura {

RemoteConfigTargets GameRemoteConfigTargets() {
    // The ad service of this build takes no remote values yet: say what would have been applied, so a run
    // against a configuration server still shows it.
    return {
        [](int seconds) { engine::Log::Info("remote configuration: ad duration {} s (no ad service takes it)", seconds); },
        [](int seconds) {
            engine::Log::Info("remote configuration: banner refresh {} s (no ad service takes it)", seconds);
        },
        [](const std::string& records) {
            if (CrossAdsManager* cross = CrossAdsManager::Instance()) cross->InitCrossAds(records);
        },
    };
}

} // namespace figura
