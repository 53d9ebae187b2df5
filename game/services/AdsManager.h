#pragma once

#include "engine/core/AppState.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Routine.h"
#include "game/model/SingletonServices.h"
#include "sdk/AdTypes.h"
#include "sdk/DeploymentSettings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace figura::engine {
template <class T> class ComponentBindings;
}
namespace figura::sdk {
class IAdNetwork;
class IBannerAd;
class IFullScreenAd;
class ServiceHub;
} // namespace figura::sdk

namespace figura {

/// The game's advertisements: interstitial and rewarded ads of the main network with a header bid, retries
/// and a backup network; the in-level and menu banners; the app-open ad on a return to the foreground; and
/// the revenue reports. Reached through Bridge. While one of its full-screen ads is up the game's clock is
/// paused. SDK notifications may come from any thread: they only post to ExecuteOnMainThread, which Update
/// drains. Main thread otherwise.
class AdsManager final : public SingletonServices<AdsManager> {
public:
    using Action = std::function<void()>;

    bool isInitializedMax = false;
    bool isInitializedAdmob = false;
    bool isInitializedFallbackAds = false;
    /// Seconds of game time between full-screen ads (and before the first). Set through SetAdDuration.
    float adDuration = 30.0f;
    /// Game time of the interstitial pacing.
    float lastTimeShowAd = 0.0f;
    int retryInterstitialAttempt = 0;
    int retryRewardedAttempt = 0;
    std::string maxSdkKey; ///< never logged
    bool isShowMediationDebugger = false;
    sdk::MaxSettings maxSettings;
    sdk::AdmobSettings admobSettings;
    sdk::FallbackAdsSettings fallbackAdsSettings;
    std::string appOpenAdUnitId;
    std::string bannerAdUnitId;
    std::string maxBannerAdUnitId;
    std::string interstitialAdUnitId;
    std::string rewardedAdUnitId;
    bool isShowAdmobDebug = false;
    std::string testDeviceId;
    /// The loaded app-open ad; null while none is loaded. Owned by its network.
    sdk::IFullScreenAd* appOpenAd = nullptr;
    /// Life of a loaded app-open ad (seconds of wall-clock time).
    static constexpr double APPOPEN_TIMEOUT = 4.0 * 60.0 * 60.0;
    /// Wall-clock second (the network's clock) after which the loaded app-open ad is stale.
    double appOpenExpireTime = 0.0;
    /// The menu banner view being loaded (null once it is installed); a newer one supersedes it.
    std::unique_ptr<sdk::IBannerAd> bannerView;
    /// The loaded menu banner view installed at the bottom of the screen.
    std::unique_ptr<sdk::IBannerAd> currentBannerView;
    bool useCollapsibleBanner = false;
    /// Seconds between menu banner refreshes. Set through SetBannerRefreshTime.
    float bannerRefreshTime = 15.0f;
    std::string fallbackAdsGameId;
    std::string fallbackAdsInterstitialAdUnitId;
    std::string fallbackAdsRewardedAdUnitId;
    /// Header-bidding identifiers, from the deployment settings; never logged.
    std::string amazonAppId;
    std::string amazonBannerSlotId;
    std::string amazonInterstitialVideoSlotId;
    std::string amazonRewardedVideoSlotId;
    bool isFirstVideoInterstitialRequest = true;
    bool isFirstRewardedVideoRequest = true;
    /// The completion of the rewarded ad being shown; runs once, on the main thread, when it is earned.
    Action OnRewardEarned;
    /// Work handed to the main thread from SDK notifications (any thread); drained every frame. Shared with
    /// the notifications, so one arriving after this object is gone lands in a queue nobody runs.
    std::shared_ptr<engine::MainThreadQueue> ExecuteOnMainThread = std::make_shared<engine::MainThreadQueue>();
    /// Game time of the app-open pacing.
    float lastTimeShowFullScreenAd = 0.0f;
    bool isShowingAdmobBanner = false;
    bool isShowingMaxBanner = false;
    bool isMaxBannerLoaded = false;
    engine::RoutineHandle refreshBannerRoutine;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void ShowInterstitialAd(bool ignoreAdDuration);
    /// `OnCompleted` runs on the main thread only when the reward is earned; never otherwise.
    void ShowRewardedAd(Action OnCompleted);
    [[nodiscard]] bool IsInterstitialAdReady() const;
    [[nodiscard]] bool IsRewardedAdReady() const;
    [[nodiscard]] bool IsInitialized() const { return isInitializedMax; }

    /// Remote values: refused with one log line (current value kept) outside the settings' bounds.
    bool SetAdDuration(float time);
    bool SetBannerRefreshTime(float time);

    void ShowMaxBannerAd();
    void HideMaxBannerAd();
    void ShowAdmobBannerAd();
    void HideAdmobBannerAd();
    void ShowAppOpenAd(bool ignoreAdDuration);
    [[nodiscard]] bool IsAppOpenAdAvailable() const;
    void OnAppStateChanged(engine::AppState state);

    /// True while one of this service's full-screen ads covers the game.
    [[nodiscard]] bool IsShowingFullScreenAd() const { return fullScreenShowing; }

    static void RegisterBindings(engine::ComponentBindings<AdsManager>& b);

private:
    [[nodiscard]] sdk::ServiceHub* Hub() const;
    [[nodiscard]] float Now() const;
    [[nodiscard]] double WallClock() const;
    /// Wraps an SDK notification: whatever thread calls it, `f` runs later on the main thread.
    template <class... A, class F> std::function<void(A...)> OnMain(F f);

    void LoadMaxSettings();
    void LoadAdmobSettings();
    void LoadFallbackAdsSettings();
    void InitializeMax();
    void InitializeAdmob();
    void InitializeFallbackAds();
    void InitializeInterstitialAd();
    void LoadInterstitialAd();
    void InitializeRewardedAd();
    void InitializeFullScreenAd(sdk::AdFormat format);
    void LoadRewardedAd();
    void OnFullScreenLoadFailed(sdk::AdFormat format, const sdk::AdError& error);
    void FallbackAdsLoadAd();
    void FallbackAdsShowInterstitialAd();
    void FallbackAdsShowRewardedAd();
    void FallbackAdsShow(sdk::AdFormat format);
    void TrackRevenue(const sdk::AdRevenue& revenue);
    void ShowMaxDebug();
    void ShowAdmobDebug();
    void RunReward();
    /// Shows `ad` over a paused game; `after(outcome)` runs on the main thread when it ends.
    void ShowFullScreen(sdk::IFullScreenAd& ad, std::function<void(sdk::AdOutcome)> after = {});

    void InitializeBannerAd();
    void CreateMaxBannerAd(const std::string& bidKey, const std::string& bidValue);
    void CreateBannerView();
    void LoadBannerAd();
    void OnBannerViewLoaded(std::uint64_t serial);
    void OnBannerViewFailed(std::uint64_t serial, const sdk::AdError& error);
    void StartBannerRefresh();
    void StopBannerRefresh();
    engine::Routine RefreshBannerAd();
    void LoadAppOpenAd();
    void SetAppOpenListener();
    void AppOpenAdHandleAdPaidEvent(const sdk::AdRevenue& revenue);
    void BannerAdHandleAdPaidEvent(const sdk::AdRevenue& revenue);
    void TrackAdmobRevenue(const sdk::AdRevenue& revenue, const char* what);

    sdk::RemoteBoundsSettings bounds;
    float appOpenAfterBackgroundSeconds = 0.0f;
    double backgroundSince = -1.0;
    std::size_t appStateSubscription = 0;
    bool fullScreenShowing = false;
    std::unique_ptr<sdk::IBannerAd> maxBanner;
    std::uint64_t bannerSerial = 0;     ///< ids of menu banner views, so a late answer finds its own view
    std::uint64_t bannerViewSerial = 0; ///< the id of bannerView
};

} // namespace figura

namespace figura {

template <class... A, class F> std::function<void(A...)> AdsManager::OnMain(F f) {
    return [queue = ExecuteOnMainThread, f = std::move(f)](A... args) { queue->Post([f, args...] { f(args...); }); };
}

} // namespace figura
