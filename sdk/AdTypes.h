#pragma once

#include <functional>
#include <string>

namespace figura::sdk {

enum class AdFormat { Interstitial, Rewarded, Banner, AppOpen };

/// How a shown full-screen advertisement ended.
enum class AdOutcome {
    Watched,     ///< played to its end (a rewarded ad: the reward is granted)
    ClosedEarly, ///< the player closed it before the end (a rewarded ad: nothing granted)
    Failed,      ///< nothing was shown (none loaded, or another ad is on screen)
};

struct AdError {
    int code = 0;
    std::string message;
};

/// A paid impression as the ad network reports it.
struct AdRevenue {
    std::string networkName; ///< the serving source
    std::string adUnitId;
    std::string format;        ///< "INTER", "REWARDED", "BANNER", "APPOPEN"
    double revenue = 0.0;      ///< in `currency`
    long long valueMicros = 0; ///< the same value in millionths of `currency` (as some networks report it)
    std::string currency = "USD";
};

/// Notifications of a full-screen ad unit. Any member may be empty. SDK callbacks: do not assume the main
/// thread (the local stand-ins call them from their Tick); hand game work to a main-thread queue.
struct FullScreenAdListener {
    std::function<void(const std::string& adUnitId)> onLoaded;
    std::function<void(const std::string& adUnitId, const AdError&)> onLoadFailed;
    std::function<void(const std::string& adUnitId)> onDisplayed;
    std::function<void(const std::string& adUnitId, const AdError&)> onDisplayFailed;
    std::function<void(const std::string& adUnitId)> onClicked;
    std::function<void(const std::string& adUnitId)> onHidden;
    std::function<void(const std::string& adUnitId)> onRewardReceived; ///< rewarded units only
    std::function<void(const AdRevenue&)> onRevenuePaid;
};

/// Notifications of a banner.
struct BannerAdListener {
    std::function<void(const std::string& adUnitId)> onLoaded;
    std::function<void(const std::string& adUnitId, const AdError&)> onLoadFailed;
    std::function<void(const std::string& adUnitId)> onClicked;
    std::function<void(const AdRevenue&)> onRevenuePaid;
};

[[nodiscard]] inline const char* AdFormatName(AdFormat f) {
    switch (f) {
    case AdFormat::Interstitial: return "INTER";
    case AdFormat::Rewarded: return "REWARDED";
    case AdFormat::Banner: return "BANNER";
    case AdFormat::AppOpen: return "APPOPEN";
    }
    return "INTER";
}

} // namespace figura::sdk
