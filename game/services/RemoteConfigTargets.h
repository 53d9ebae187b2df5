#pragma once

#include <functional>
#include <string>

namespace figura {

/// Where ServicesManager delivers the remote configuration it applies. Values arrive already checked:
/// whole numbers inside the deployment's bounds, and a non-empty cross-promotion list. Main thread.
struct RemoteConfigTargets {
    std::function<void(int seconds)> setAdDuration;               ///< minimum gap between full-screen ads
    std::function<void(int seconds)> setBannerRefreshTime;        ///< gap between banner refreshes
    std::function<void(const std::string& records)> initCrossAds; ///< the "ad_inhouse" value
};

/// The game's own connection of the three targets to the ad and cross-promotion services.
[[nodiscard]] RemoteConfigTargets GameRemoteConfigTargets();

} // namespace figura
