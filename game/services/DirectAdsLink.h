#pragma once

#include <functional>
#include <memory>

namespace figura::sdk {
class ServiceHub;
class IBannerAd;
class IFullScreenAd;
} // namespace figura::sdk

namespace figura {

/// Bridge's way to the advertisements until AdsManager exists: the main network's stand-in units called
/// directly (no pacing, no retries, no backup network). A rewarded completion is handed back only when the
/// reward was granted.
class DirectAdsLink {
  public:
    using Action = std::function<void()>;
    /// Queues an action for the main thread (Bridge's ExecuteOnMainThread).
    using Post = std::function<void(Action)>;

    DirectAdsLink();
    ~DirectAdsLink();
    DirectAdsLink(const DirectAdsLink&) = delete;
    DirectAdsLink& operator=(const DirectAdsLink&) = delete;

    /// Initialises the network and starts the first loads; safe to call again.
    void Start(sdk::ServiceHub& hub);
    void ShowInterstitial();
    void ShowRewarded(Action onCompleted, Post post);
    void ShowInLevelBanner();
    void ShowMenuBanner();
    [[nodiscard]] bool IsInitialized() const;
    [[nodiscard]] bool IsInterstitialReady() const;
    [[nodiscard]] bool IsRewardedReady() const;

  private:
    sdk::ServiceHub* hub = nullptr;
    sdk::IFullScreenAd* interstitial = nullptr;
    sdk::IFullScreenAd* rewarded = nullptr;
    std::unique_ptr<sdk::IBannerAd> inLevelBanner;
    std::unique_ptr<sdk::IBannerAd> menuBanner;
};

} // namespace figura
