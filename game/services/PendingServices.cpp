/*
 * Writes one log line per cross-promotion call and changes nothing else, so callers get no panel
 * and no result.
 */
#include "game/services/PendingServices.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace figura {

void PendingServices::ShowCrossAds(engine::GameObject* container, float delayShow) {
    // A null container is logged as "none".
    engine::Log::Info("cross-promotion is not built yet: ShowCrossAds({}, {} s) skipped",
                      container ? container->Name() : std::string("none"), delayShow);
}

void PendingServices::HideCrossAds() {
    engine::Log::Info("cross-promotion is not built yet: HideCrossAds skipped");
}

} // namespace figura
