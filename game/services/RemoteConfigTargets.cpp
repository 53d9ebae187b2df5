#include "game/services/RemoteConfigTargets.h"

#include "engine/core/Log.h"

namespace figura {

RemoteConfigTargets GameRemoteConfigTargets() {
    // The ad and cross-promotion services of this build take no remote values yet: say what would have
    // been applied, so a run against a configuration server still shows it.
    return {
        [](int seconds) { engine::Log::Info("remote configuration: ad duration {} s (no ad service takes it)", seconds); },
        [](int seconds) {
            engine::Log::Info("remote configuration: banner refresh {} s (no ad service takes it)", seconds);
        },
        [](const std::string& records) {
            engine::Log::Info("remote configuration: {} characters of cross-promotion records (no cross-promotion "
                              "service takes them)",
                              records.size());
        },
    };
}

} // namespace figura
