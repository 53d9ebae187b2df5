// Set-up of the three ad networks and the full-screen formats. Every SDK notification goes through OnMain,
// so counters, retries, shows and rewards all run on the main thread in Update's drain. A full-screen ad
// pauses the game's clock from its show to its end; the pacing clocks are game time, so the time an ad
// covers the game does not count towards the next one.
#include "game/services/AdsManager.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "sdk/IAdNetwork.h"
#include "sdk/IAnalytics.h"
#include "sdk/IFullScreenAd.h"
#include "sdk/IHeaderBidding.h"
#include "sdk/ServiceHub.h"

#include <algorithm>
#include <cmath>

namespace figura {

namespace Log = engine::Log;
using sdk::AdFormat;
using sdk::AdOutcome;

namespace {
// Caps the retry wait at 2^6 = 64 seconds, however often a load fails.
constexpr int MAX_RETRY_EXPONENT = 6;
} // namespace

// Null when the scene has no service hub. The settings loaders and the initializers use it
// unchecked, which holds because Awake and Start return first when it is missing.
sdk::ServiceHub* AdsManager::Hub() const { return GetScene().GetSystem<sdk::ServiceHub>(); }

float AdsManager::Now() const { return static_cast<float>(GetScene().clock.Time()); }

double AdsManager::WallClock() const {
    sdk::ServiceHub* hub = Hub();
    return hub ? hub->Admob().Now() : 0.0;
}

void AdsManager::Awake() {
    SingletonServices::Awake();
    if (IsDuplicate()) return;
    // Both clocks start at the current time, so the first paced interstitial waits a full
    // adDuration after Awake instead of counting from zero.
    lastTimeShowAd = Now();
    lastTimeShowFullScreenAd = Now();
    sdk::ServiceHub* hub = Hub();
    if (!hub) {
        Log::Warn("AdsManager: no services set up on the scene; advertisements are off");
        return;
    }
    bounds = hub->Settings().remoteBounds;
    appOpenAfterBackgroundSeconds = hub->Settings().ads.appOpenAfterBackgroundSeconds;
    LoadMaxSettings();
    LoadAdmobSettings();
    LoadFallbackAdsSettings();
    const sdk::AmazonSettings& amazon = hub->Settings().amazon;
    amazonAppId = amazon.appId;
    amazonBannerSlotId = amazon.bannerSlotId;
    amazonInterstitialVideoSlotId = amazon.interstitialVideoSlotId;
    amazonRewardedVideoSlotId = amazon.rewardedVideoSlotId;
    if (!appOpenAdUnitId.empty())
        appStateSubscription = GetScene().appState.Subscribe([this](engine::AppState s) { OnAppStateChanged(s); });
}

void AdsManager::OnDestroy() {
    // Read before the base class's OnDestroy, so that call cannot change the answer. A duplicate
    // returned early from Awake and Start, so it has nothing to undo here.
    const bool registered = !IsDuplicate();
    SingletonServices::OnDestroy();
    if (!registered) return;
    if (appStateSubscription != 0) GetScene().appState.Unsubscribe(appStateSubscription);
    appStateSubscription = 0;
    // When the object goes away with an ad on screen, the pause is lifted here; otherwise the
    // Advertisement reason could keep the scene's clock stopped after its owner is gone.
    if (fullScreenShowing) GetScene().clock.SetPaused(engine::PauseReason::Advertisement, false);
    bannerView.reset();
    currentBannerView.reset();
    maxBanner.reset();
}

void AdsManager::Start() {
    if (IsDuplicate() || !Hub()) return;
    InitializeMax();
    InitializeAdmob();
    InitializeFallbackAds();
}

void AdsManager::Update() { ExecuteOnMainThread->Drain(); }

// Later code reads these separate fields. An empty interstitial or rewarded id switches that
// format off for MAX.
void AdsManager::LoadMaxSettings() {
    maxSettings = Hub()->Settings().max;
    maxSdkKey = maxSettings.maxSdkKey;
    isShowMediationDebugger = maxSettings.showMediationDebugger;
    maxBannerAdUnitId = maxSettings.androidBannerAdUnitID;
    interstitialAdUnitId = maxSettings.androidInterstitialAdUnitID;
    rewardedAdUnitId = maxSettings.androidRewardedAdUnitID;
}

void AdsManager::LoadAdmobSettings() {
    admobSettings = Hub()->Settings().admob;
    useCollapsibleBanner = admobSettings.useCollapsibleBanner;
    isShowAdmobDebug = admobSettings.isShowDebug;
    testDeviceId = admobSettings.testDeviceId;
    appOpenAdUnitId = admobSettings.androidAppOpenAdUnitID;
    bannerAdUnitId = admobSettings.androidBannerAdUnitID;
}

void AdsManager::LoadFallbackAdsSettings() {
    fallbackAdsSettings = Hub()->Settings().fallbackAds;
    fallbackAdsGameId = fallbackAdsSettings.androidGameID;
    fallbackAdsInterstitialAdUnitId = fallbackAdsSettings.androidInterstitialAdUnitID;
    fallbackAdsRewardedAdUnitId = fallbackAdsSettings.androidRewardedAdUnitID;
}

bool AdsManager::SetAdDuration(float time) {
    // The finite test is needed because NaN compares false with both limits and would pass as in
    // range. The limits themselves are accepted, and a refused value leaves adDuration unchanged.
    if (!std::isfinite(time) || time < static_cast<float>(bounds.adDurationMin) ||
        time > static_cast<float>(bounds.adDurationMax)) {
        Log::Warn("ad duration {} refused (allowed {}..{} s); {} s kept", time, bounds.adDurationMin,
                  bounds.adDurationMax, adDuration);
        return false;
    }
    adDuration = time;
    return true;
}

bool AdsManager::SetBannerRefreshTime(float time) {
    if (!std::isfinite(time) || time < static_cast<float>(bounds.bannerRefreshMin) ||
        time > static_cast<float>(bounds.bannerRefreshMax)) {
        Log::Warn("banner refresh time {} refused (allowed {}..{} s); {} s kept", time, bounds.bannerRefreshMin,
                  bounds.bannerRefreshMax, bannerRefreshTime);
        return false;
    }
    bannerRefreshTime = time;
    return true;
}

void AdsManager::InitializeMax() {
    // The flag is set only at the end of a successful start, so after a failed one a later call
    // tries again.
    if (isInitializedMax) return;
    sdk::ServiceHub& hub = *Hub();
    sdk::HeaderBiddingOptions options;
    options.testing = false;
    options.logging = hub.Settings().amazon.logging; // off unless a debug deployment asks
    options.useGeoLocation = true;
    options.mediationNetwork = "APPLOVIN";
    // Header bidding is initialized first because the first full-screen requests, made once MAX is
    // up, ask it for a bid.
    hub.HeaderBidding().Initialize(amazonAppId, options);
    hub.Max().SetSdkKey(maxSdkKey);
    // The ad units are set up only in this callback. After a failed start the full-screen units
    // get no listener and no load from here.
    hub.Max().Initialize(OnMain<bool>([this](bool ok) {
        if (!ok) {
            Log::Warn("MAX SDK failed to initialize; its advertisements are off for this run");
            return;
        }
        Log::Info("MAX SDK Initialized");
        InitializeBannerAd();
        InitializeInterstitialAd();
        InitializeRewardedAd();
        if (isShowMediationDebugger) ShowMaxDebug();
        isInitializedMax = true;
    }));
}

void AdsManager::ShowMaxDebug() { Hub()->Max().OpenDebugger({}); }

namespace {

struct FullScreenNames {
    const char* load;
    const char* loaded;
    const char* loadFailed;
};

FullScreenNames NamesOf(AdFormat format) {
    if (format == AdFormat::Rewarded) return {"Load Rewarded Ad", "OnRewardedAdLoaded", "OnRewardedAdLoadFailed: "};
    return {"Load Interstitial Ad", "OnInterstitialAdLoaded", "OnInterstitialAdLoadFailed: "};
}

} // namespace

void AdsManager::InitializeInterstitialAd() { InitializeFullScreenAd(AdFormat::Interstitial); }

void AdsManager::InitializeRewardedAd() { InitializeFullScreenAd(AdFormat::Rewarded); }

// Sets up one MAX unit: the listener first, then the first load. From then on the unit keeps
// itself stocked: hiding an ad or failing to display it loads the next one, and a failed load is
// retried after a wait.
void AdsManager::InitializeFullScreenAd(AdFormat format) {
    const bool rewarded = format == AdFormat::Rewarded;
    const std::string& id = rewarded ? rewardedAdUnitId : interstitialAdUnitId;
    if (id.empty()) return;
    sdk::IFullScreenAd& unit = rewarded ? Hub()->Max().Rewarded(id) : Hub()->Max().Interstitial(id);
    auto load = [this, rewarded] {
        if (rewarded) LoadRewardedAd();
        else LoadInterstitialAd();
    };
    sdk::FullScreenAdListener l;
    // A successful load zeroes this format's own count, so the next failure waits 2 seconds again.
    l.onLoaded = OnMain<const std::string&>([this, format, rewarded](const std::string&) {
        Log::Info("{}", NamesOf(format).loaded);
        (rewarded ? retryRewardedAttempt : retryInterstitialAttempt) = 0;
    });
    l.onLoadFailed = OnMain<const std::string&, const sdk::AdError&>(
        [this, format](const std::string&, const sdk::AdError& e) { OnFullScreenLoadFailed(format, e); });
    l.onDisplayFailed = OnMain<const std::string&, const sdk::AdError&>(
        [this, rewarded, load](const std::string&, const sdk::AdError&) {
            if (rewarded) OnRewardEarned = nullptr; // nothing was shown, so nothing can be earned
            load();
        });
    l.onHidden = OnMain<const std::string&>([this, rewarded, load](const std::string&) {
        // A reward comes before the close; what is still armed now was not earned.
        if (rewarded) OnRewardEarned = nullptr;
        // The pacing starts over at the close, for rewarded ads too: with an adDuration of 30 and
        // a close at game time 100, a paced interstitial is refused until 130.
        lastTimeShowAd = Now();
        load();
    });
    if (rewarded)
        l.onRewardReceived = OnMain<const std::string&>([this](const std::string&) {
            Log::Info("Rewarded ad received reward");
            RunReward();
        });
    l.onRevenuePaid = OnMain<const sdk::AdRevenue&>([this](const sdk::AdRevenue& r) { TrackRevenue(r); });
    unit.SetListener(std::move(l));
    // A reference, so clearing it below marks only this format as requested. Later calls skip the
    // bid and load directly.
    bool& first = rewarded ? isFirstRewardedVideoRequest : isFirstVideoInterstitialRequest;
    if (!first) {
        load();
        return;
    }
    first = false;
    const std::string& slot = rewarded ? amazonRewardedVideoSlotId : amazonInterstitialVideoSlotId;
    // The load waits for the bid's answer and goes ahead either way, passing on the response or
    // the error. The unit is captured by reference, so the network has to keep it alive until the
    // answer comes.
    Hub()->HeaderBidding().RequestBid(320, 480, slot, OnMain<sdk::BidResult>([&unit, load](const sdk::BidResult& bid) {
                                          if (bid.ok) unit.SetLocalExtra("amazon_ad_response", bid.response);
                                          else unit.SetLocalExtra("amazon_ad_error", bid.error);
                                          load();
                                      }));
}

void AdsManager::LoadInterstitialAd() {
    Log::Info("{}", NamesOf(AdFormat::Interstitial).load);
    Hub()->Max().Interstitial(interstitialAdUnitId).Load();
}

void AdsManager::LoadRewardedAd() {
    Log::Info("{}", NamesOf(AdFormat::Rewarded).load);
    Hub()->Max().Rewarded(rewardedAdUnitId).Load();
}

void AdsManager::OnFullScreenLoadFailed(AdFormat format, const sdk::AdError& error) {
    const bool rewarded = format == AdFormat::Rewarded;
    Log::Info("{}{}", NamesOf(format).loadFailed, error.message);
    int& attempt = rewarded ? retryRewardedAttempt : retryInterstitialAttempt;
    ++attempt;
    // The count is already raised, so the first failure waits 2 seconds, the third 8, and the
    // sixth and later ones 64.
    const float wait = std::pow(2.0f, static_cast<float>(std::min(MAX_RETRY_EXPONENT, attempt)));
    // The values are passed as parameters, not captured: a coroutine keeps its parameters across
    // the wait, while the temporary lambda and its captures would be gone by then.
    StartRoutine([](AdsManager& self, float seconds, bool reward) -> engine::Routine {
        co_await engine::WaitForSeconds(seconds);
        if (reward) self.LoadRewardedAd();
        else self.LoadInterstitialAd();
    }(*this, wait, rewarded));
}

void AdsManager::ShowInterstitialAd(bool ignoreAdDuration) {
    // The pacing is judged at the call, in game time, while readiness and a running ad are checked
    // later in the posted job. ignoreAdDuration skips only this test.
    if (!ignoreAdDuration && Now() - lastTimeShowAd < adDuration) return;
    ExecuteOnMainThread->Post([this] {
        sdk::ServiceHub* hub = Hub();
        // Another ad may have started between the call and this job; the request is then dropped,
        // not queued.
        if (!hub || fullScreenShowing) return;
        lastTimeShowFullScreenAd = Now();
        sdk::IFullScreenAd* unit =
            interstitialAdUnitId.empty() ? nullptr : &hub->Max().Interstitial(interstitialAdUnitId);
        // MAX goes first; the fallback network is tried only when MAX has no unit configured or no
        // ad ready.
        if (unit && unit->IsReady()) ShowFullScreen(*unit);
        else FallbackAdsShowInterstitialAd();
    });
}

// Unlike interstitials, rewarded ads are not held back by adDuration. When the job finds no
// services or an ad already showing, OnCompleted is dropped without being called.
void AdsManager::ShowRewardedAd(Action OnCompleted) {
    ExecuteOnMainThread->Post([this, OnCompleted = std::move(OnCompleted)]() mutable {
        sdk::ServiceHub* hub = Hub();
        if (!hub || fullScreenShowing) return;
        lastTimeShowFullScreenAd = Now();
        sdk::IFullScreenAd* unit = rewardedAdUnitId.empty() ? nullptr : &hub->Max().Rewarded(rewardedAdUnitId);
        const bool ready = unit && unit->IsReady();
        // Armed before a network is chosen, because FallbackAdsShow clears it at once when it has
        // no rewarded unit. Arming it afterwards would leave an action waiting with no ad behind
        // it. An action still armed from before is replaced.
        OnRewardEarned = std::move(OnCompleted);
        if (ready) ShowFullScreen(*unit);
        else FallbackAdsShowRewardedAd();
    });
}

// Answers for MAX only: false does not mean that ShowInterstitialAd will show nothing, as the
// fallback network may still have an ad.
bool AdsManager::IsInterstitialAdReady() const {
    sdk::ServiceHub* hub = Hub();
    return hub && !interstitialAdUnitId.empty() && hub->Max().Interstitial(interstitialAdUnitId).IsReady();
}

bool AdsManager::IsRewardedAdReady() const {
    sdk::ServiceHub* hub = Hub();
    return hub && !rewardedAdUnitId.empty() && hub->Max().Rewarded(rewardedAdUnitId).IsReady();
}

// Reached from MAX's reward notification and from a watched fallback ad. The exchange empties
// OnRewardEarned, so a second notification for the same ad finds nothing to run.
void AdsManager::RunReward() {
    // Taken before it runs: the action may ask for the next rewarded ad.
    Action reward = std::exchange(OnRewardEarned, nullptr);
    if (reward) reward();
}

// Used for both networks. The ad's readiness is read once and captured, so the callback lifts the
// pause only if this show set it. `after` may be empty; otherwise it gets the outcome.
void AdsManager::ShowFullScreen(sdk::IFullScreenAd& ad, std::function<void(AdOutcome)> after) {
    // As a phone does under an ad: the game stands still until it ends. Nothing to show, nothing to pause.
    const bool covers = ad.IsReady();
    if (covers) {
        fullScreenShowing = true;
        GetScene().clock.SetPaused(engine::PauseReason::Advertisement, true);
    }
    const bool appOpen = ad.Format() == AdFormat::AppOpen;
    ad.Show(OnMain<AdOutcome>([this, appOpen, covers, after = std::move(after)](AdOutcome outcome) {
        // The flag and the clock are restored before `after` runs, so a reward action started from
        // there finds the game running.
        if (covers) {
            fullScreenShowing = false;
            GetScene().clock.SetPaused(engine::PauseReason::Advertisement, false);
        }
        // The app-open pacing counts from the end of a long ad, not from its request.
        if (!appOpen && outcome != AdOutcome::Failed) lastTimeShowFullScreenAd = Now();
        if (after) after(outcome);
    }));
}

void AdsManager::InitializeFallbackAds() {
    sdk::IAdNetwork& net = Hub()->FallbackAds();
    if (isInitializedFallbackAds || net.IsInitialized()) return;
    net.SetSdkKey(fallbackAdsGameId);
    net.Initialize(OnMain<bool>([this](bool ok) {
        if (!ok) {
            Log::Info("FallbackAds Initialization Failed: {} - {}", -1, "the network did not start");
            return;
        }
        Log::Info("FallbackAds Initialization Complete.");
        isInitializedFallbackAds = true;
        FallbackAdsLoadAd();
    }));
}

// The backup network's log lines name the placement by its role: placement identifiers are deployment
// settings and stay out of the log.
void AdsManager::FallbackAdsLoadAd() {
    Log::Info("FallbackAds Load Ad");
    sdk::IAdNetwork& net = Hub()->FallbackAds();
    for (const AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded}) {
        const bool rewarded = format == AdFormat::Rewarded;
        const std::string& id = rewarded ? fallbackAdsRewardedAdUnitId : fallbackAdsInterstitialAdUnitId;
        if (id.empty()) continue;
        sdk::IFullScreenAd& unit = rewarded ? net.Rewarded(id) : net.Interstitial(id);
        const char* role = rewarded ? "rewarded" : "interstitial";
        // This listener only logs. Pacing, rewards and reloading for this network are handled in
        // the callback that FallbackAdsShow gives to ShowFullScreen. `role` points to a string
        // literal, so the captured pointer stays valid after the loop.
        sdk::FullScreenAdListener l;
        l.onLoaded = OnMain<const std::string&>([role](const std::string&) { Log::Info("Ad Loaded: {}", role); });
        l.onLoadFailed =
            OnMain<const std::string&, const sdk::AdError&>([role](const std::string&, const sdk::AdError& e) {
                Log::Info("Error loading Ad Unit {0}: {1} - {2}", role, e.code, e.message);
            });
        l.onDisplayFailed =
            OnMain<const std::string&, const sdk::AdError&>([role](const std::string&, const sdk::AdError& e) {
                Log::Info("Error showing Ad Unit {0}: {1} - {2}", role, e.code, e.message);
            });
        l.onDisplayed =
            OnMain<const std::string&>([role](const std::string&) { Log::Info("Start Show Ad Unit {}", role); });
        l.onClicked = OnMain<const std::string&>([role](const std::string&) { Log::Info("Click Ad Unit {}", role); });
        unit.SetListener(std::move(l));
        unit.Load();
    }
}

void AdsManager::FallbackAdsShowInterstitialAd() { FallbackAdsShow(AdFormat::Interstitial); }

void AdsManager::FallbackAdsShowRewardedAd() { FallbackAdsShow(AdFormat::Rewarded); }

void AdsManager::FallbackAdsShow(AdFormat format) {
    const bool rewarded = format == AdFormat::Rewarded;
    const std::string& id = rewarded ? fallbackAdsRewardedAdUnitId : fallbackAdsInterstitialAdUnitId;
    const char* role = rewarded ? "rewarded" : "interstitial";
    Log::Info("FallbackAds Show Ad Unit {}", role);
    // Stamped at the attempt, even if nothing ends up on screen, so the next paced interstitial
    // waits a full adDuration from here. An ad that does run stamps it again at its end.
    lastTimeShowAd = Now();
    if (id.empty()) {
        if (rewarded) OnRewardEarned = nullptr;
        return;
    }
    sdk::IAdNetwork& net = Hub()->FallbackAds();
    sdk::IFullScreenAd& unit = rewarded ? net.Rewarded(id) : net.Interstitial(id);
    // The unit is captured by reference and used again after the ad ends, to load the next one, so
    // it must outlive the show.
    ShowFullScreen(unit, [this, rewarded, role, &unit](AdOutcome outcome) {
        if (outcome == AdOutcome::Failed) {
            if (rewarded) OnRewardEarned = nullptr;
            return; // its own notification logged it; nothing is reloaded
        }
        Log::Info("Complete Show Ad Unit {}", role);
        lastTimeShowAd = Now();
        // Only Watched earns the reward. With another outcome the action is still armed after this
        // block and is dropped below, so a later ad cannot pay it out.
        if (rewarded && outcome == AdOutcome::Watched) {
            Log::Info("FallbackAds rewarded ad completed");
            lastTimeShowAd = Now();
            RunReward();
        }
        if (rewarded) OnRewardEarned = nullptr;
        unit.Load();
    });
}

// The MAX full-screen listeners call this for each paid impression, which is why the platform is a
// fixed value. Without services the event is dropped.
void AdsManager::TrackRevenue(const sdk::AdRevenue& revenue) {
    sdk::ServiceHub* hub = Hub();
    if (!hub) return;
    // Straight to analytics, not through the bridge's queue that waits for readiness.
    hub->Analytics().LogEvent("ad_impression", {{"ad_platform", std::string("AppLovin")},
                                                {"ad_source", revenue.networkName},
                                                {"ad_unit_name", revenue.adUnitId},
                                                {"ad_format", revenue.format},
                                                {"value", revenue.revenue},
                                                {"currency", std::string("USD")}});
}

// The quoted names are separate from the member names, so renaming a member in C++ can leave them
// as they are.
void AdsManager::RegisterBindings(engine::ComponentBindings<AdsManager>& b) {
    b.Field<&AdsManager::adDuration>("adDuration")
        .Field<&AdsManager::bannerRefreshTime>("bannerRefreshTime")
        .Operation<&AdsManager::ShowInterstitialAd>("ShowInterstitialAd")
        .Operation<&AdsManager::ShowMaxBannerAd>("ShowMaxBannerAd")
        .Operation<&AdsManager::ShowAdmobBannerAd>("ShowAdmobBannerAd");
}

} // namespace figura
