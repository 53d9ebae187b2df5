// The two banners and the app-open ad of AdsManager. The menu banner's views each carry a serial, so a late
// load or failure finds the view it belongs to: a view that is no longer the one being loaded is dropped
// when its answer comes, the installed view is never the one destroyed, and a failed view goes at once.
#include "engine/core/Log.h"
#include "game/services/AdsManager.h"
#include "sdk/IAdNetwork.h"
#include "sdk/IAttribution.h"
#include "sdk/IBannerAd.h"
#include "sdk/IFullScreenAd.h"
#include "sdk/IHeaderBidding.h"
#include "sdk/ServiceHub.h"

namespace figura {

namespace Log = engine::Log;

// The flag is set only in the success answer, so after a failure a later call tries again. In that
// answer SetAppOpenListener has to come before LoadAppOpenAd, or the load could finish with nobody
// listening.
void AdsManager::InitializeAdmob() {
    if (isInitializedAdmob) return;
    Log::Info("Google Mobile Ads Initializing.");
    sdk::IAdNetwork& net = Hub()->Admob();
    std::vector<std::string> testDevices{"SIMULATOR"};
    if (!testDeviceId.empty()) testDevices.push_back(testDeviceId);
    // The list is set in either case and is empty while isShowAdmobDebug is off, so filling in
    // testDeviceId alone does not make a test device.
    net.SetTestDeviceIds(isShowAdmobDebug ? testDevices : std::vector<std::string>{});
    net.Initialize(OnMain<bool>([this](bool ok) {
        if (!ok) {
            Log::Error("Google Mobile Ads initialization failed.");
            return;
        }
        Log::Info("Adapter {0} is {1}", Hub()->Admob().Name(), "Ready");
        SetAppOpenListener();
        LoadAppOpenAd();
        CreateBannerView();
        Log::Info("Google Mobile Ads initialization complete.");
        isInitializedAdmob = true;
        if (isShowAdmobDebug) ShowAdmobDebug();
    }));
}

void AdsManager::ShowAdmobDebug() {
    Log::Info("Opening ad Inspector.");
    Hub()->Admob().OpenDebugger(OnMain<bool>([](bool ok) {
        if (ok) Log::Info("Ad Inspector opened successfully.");
        else Log::Info("Ad Inspector failed to open with error: {}", "not available");
    }));
}

// The banner is created only once the bid has answered, because the answer is passed along with
// its load request. A failed bid still creates the banner, with the error in place of the
// response.
void AdsManager::InitializeBannerAd() {
    if (maxBannerAdUnitId.empty()) return;
    Hub()->HeaderBidding().RequestBid(320, 50, amazonBannerSlotId,
                                      OnMain<sdk::BidResult>([this](const sdk::BidResult& bid) {
                                          if (bid.ok) CreateMaxBannerAd("amazon_ad_response", bid.response);
                                          else CreateMaxBannerAd("amazon_ad_error", bid.error);
                                      }));
}

// The listener and both extras are in place before Load, so the request carries the bid and its
// answer finds a listener. A second call replaces maxBanner and destroys the earlier one.
void AdsManager::CreateMaxBannerAd(const std::string& bidKey, const std::string& bidValue) {
    maxBanner = Hub()->Max().CreateBanner(maxBannerAdUnitId);
    sdk::BannerAdListener l;
    l.onLoaded = OnMain<const std::string&>([this](const std::string&) {
        isMaxBannerLoaded = true;
        // The menu banner goes first: while it is up, a loaded Max banner stays hidden until
        // ShowMaxBannerAd is asked for.
        if (!isShowingAdmobBanner) ShowMaxBannerAd();
    });
    l.onRevenuePaid = OnMain<const sdk::AdRevenue&>([this](const sdk::AdRevenue& r) { TrackRevenue(r); });
    maxBanner->SetListener(std::move(l));
    maxBanner->SetExtra(bidKey, bidValue);
    maxBanner->SetExtra("adaptive_banner", "true");
    maxBanner->Load();
}

// The checks run when the queue is drained, not at the call, so they see the state of that moment.
// A request made before the banner has loaded does nothing; the onLoaded notification asks again.
void AdsManager::ShowMaxBannerAd() {
    ExecuteOnMainThread->Post([this] {
        if (isShowingMaxBanner || !isMaxBannerLoaded || !maxBanner) return;
        isShowingMaxBanner = true;
        Log::Info("Showing Max banner view.");
        maxBanner->Show();
    });
}

void AdsManager::HideMaxBannerAd() {
    ExecuteOnMainThread->Post([this] {
        if (!isShowingMaxBanner) return;
        isShowingMaxBanner = false;
        Log::Info("Hiding Max banner view.");
        if (maxBanner) maxBanner->Hide();
    });
}

// The new view takes the next serial, which its load notifications capture. If view 4 is loading
// and this makes view 5, bannerViewSerial becomes 5 and an answer carrying 4 is ignored.
void AdsManager::CreateBannerView() {
    if (bannerAdUnitId.empty()) return;
    // A view still loading is superseded by this one and goes now.
    bannerView = Hub()->Admob().CreateBanner(bannerAdUnitId);
    const std::uint64_t serial = ++bannerSerial;
    bannerViewSerial = serial;
    sdk::BannerAdListener l;
    l.onLoaded = OnMain<const std::string&>([this, serial](const std::string&) { OnBannerViewLoaded(serial); });
    l.onLoadFailed = OnMain<const std::string&, const sdk::AdError&>(
        [this, serial](const std::string&, const sdk::AdError& e) { OnBannerViewFailed(serial, e); });
    l.onRevenuePaid = OnMain<const sdk::AdRevenue&>([this](const sdk::AdRevenue& r) { BannerAdHandleAdPaidEvent(r); });
    bannerView->SetListener(std::move(l));
    LoadBannerAd();
}

void AdsManager::LoadBannerAd() {
    if (!bannerView) return;
    Log::Info("Loading the banner ad.");
    if (useCollapsibleBanner) bannerView->SetExtra("collapsible", "bottom");
    bannerView->Load();
}

// Installing moves bannerView out and leaves it null, so a repeated answer with the same serial
// stops at the first check.
void AdsManager::OnBannerViewLoaded(std::uint64_t serial) {
    if (serial != bannerViewSerial || !bannerView) return; // superseded: that view is gone already
    Log::Info("Banner was loaded.");
    if (currentBannerView) currentBannerView->Hide();
    currentBannerView = std::move(bannerView); // the view it replaces is destroyed here
    StopBannerRefresh();
    if (isShowingAdmobBanner) StartBannerRefresh();
    isShowingAdmobBanner = true;
    currentBannerView->Show();
    // While the Max banner is up, the new view is installed but goes again when this posted hide
    // runs. The hide takes effect because the flag was set above.
    if (isShowingMaxBanner) HideAdmobBannerAd();
}

// Only the view being loaded is dropped; currentBannerView stays as it is. The next try comes
// after bannerRefreshTime seconds, 15 by default, so a device without a connection does not ask in
// a tight loop.
void AdsManager::OnBannerViewFailed(std::uint64_t serial, const sdk::AdError& error) {
    if (serial != bannerViewSerial || !bannerView) return;
    Log::Info("Failed to load banner. Error: {}", error.message);
    bannerView.reset(); // a failed view is never shown; it goes rather than pile up while offline
    StopBannerRefresh();
    StartBannerRefresh();
}

void AdsManager::StartBannerRefresh() { refreshBannerRoutine = StartRoutine(RefreshBannerAd()); }

// Clearing the handle lets this be called with no wait pending, as the load and failure handlers
// do.
void AdsManager::StopBannerRefresh() {
    if (refreshBannerRoutine) StopRoutine(refreshBannerRoutine);
    refreshBannerRoutine = {};
}

// One run is one wait and one new view; the next wait is started by OnBannerViewLoaded or
// OnBannerViewFailed. The handle is cleared before CreateBannerView so that a later
// StopBannerRefresh does not act on a routine that has done its work.
engine::Routine AdsManager::RefreshBannerAd() {
    co_await engine::WaitForSeconds(bannerRefreshTime);
    refreshBannerRoutine = {};
    CreateBannerView();
}

// The view already loaded is shown at once and a fresh one is requested to take its place. The
// flag is set by then, so the new view's load restarts the refresh that HideAdmobBannerAd stopped.
void AdsManager::ShowAdmobBannerAd() {
    ExecuteOnMainThread->Post([this] {
        if (!currentBannerView || isShowingAdmobBanner) return;
        isShowingAdmobBanner = true;
        Log::Info("Showing banner view.");
        currentBannerView->Show();
        CreateBannerView();
    });
}

void AdsManager::HideAdmobBannerAd() {
    ExecuteOnMainThread->Post([this] {
        if (!isShowingAdmobBanner) return;
        isShowingAdmobBanner = false;
        Log::Info("Hiding banner view.");
        if (currentBannerView) currentBannerView->Hide();
        StopBannerRefresh();
    });
}

void AdsManager::OnAppStateChanged(engine::AppState state) {
    const bool foreground = state == engine::AppState::Foreground;
    Log::Info("App State is {}", foreground ? "Foreground" : "Background");
    // One of our own full-screen ads sends the app away and back; that is not a return of the player.
    if (fullScreenShowing) return;
    if (!foreground) {
        backgroundSince = WallClock();
        return;
    }
    // A negative backgroundSince means no departure was recorded, which counts as 0 seconds away.
    // Leaving at second 1000 and returning at 1045 gives 45: a limit of 60 stops here, a limit of
    // 30 goes on to the ad.
    const double away = backgroundSince < 0.0 ? 0.0 : WallClock() - backgroundSince;
    backgroundSince = -1.0;
    if (away < appOpenAfterBackgroundSeconds) return; // a glance at another window
    ExecuteOnMainThread->Post([this] { ShowAppOpenAd(false); });
}

void AdsManager::ShowAppOpenAd(bool ignoreAdDuration) {
    if (appOpenAdUnitId.empty() || !Hub()) return;
    // With adDuration at 30 and the last ad at game time 100, a call at 125 is refused and one at
    // 130 passes. ignoreAdDuration skips this check only.
    if (!ignoreAdDuration && Now() - lastTimeShowFullScreenAd < adDuration) return;
    if (fullScreenShowing) return;
    if (IsAppOpenAdAvailable()) {
        Log::Info("Show AppOpen Ad");
        ShowFullScreen(*appOpenAd);
        return;
    }
    // A missing or stale ad is replaced for a later request; this call shows nothing.
    Log::Error("AppOpen ad is not ready yet.");
    LoadAppOpenAd();
}

bool AdsManager::IsAppOpenAdAvailable() const {
    return appOpenAd && appOpenAd->IsReady() && WallClock() < appOpenExpireTime;
}

// The old ad is discarded and the pointer stays null until onLoaded sets it again, so
// IsAppOpenAdAvailable is false during a reload. The listener is not set here: this relies on
// AppOpen giving the unit that SetAppOpenListener prepared.
void AdsManager::LoadAppOpenAd() {
    if (appOpenAdUnitId.empty() || !Hub()) return;
    sdk::IFullScreenAd& unit = Hub()->Admob().AppOpen(appOpenAdUnitId);
    if (appOpenAd) appOpenAd->Discard();
    appOpenAd = nullptr;
    Log::Info("Loading the app open ad.");
    unit.Load();
}

// Set once: the notifications may be running on the SDK's thread while a reload is asked for.
void AdsManager::SetAppOpenListener() {
    if (appOpenAdUnitId.empty()) return;
    sdk::IFullScreenAd& unit = Hub()->Admob().AppOpen(appOpenAdUnitId);
    sdk::FullScreenAdListener l;
    l.onLoaded = OnMain<const std::string&>([this, &unit](const std::string&) {
        Log::Info("App Open ad loaded. Please background the app and return.");
        appOpenAd = &unit;
        // The timeout is 14400 seconds, so an ad loaded at second 1000 is stale from 15400 on.
        appOpenExpireTime = WallClock() + APPOPEN_TIMEOUT;
    });
    // A failure is only logged; the next ShowAppOpenAd that passes its checks finds no ad and asks
    // for a load.
    l.onLoadFailed = OnMain<const std::string&, const sdk::AdError&>([](const std::string&, const sdk::AdError& e) {
        if (e.message.empty()) Log::Info("App open ad failed to load.");
        else Log::Info("App open ad failed to load with error: {}", e.message);
    });
    // A shown ad is used up and one that failed to display is no good either, so both endings load
    // the next.
    l.onHidden = OnMain<const std::string&>([this](const std::string&) { LoadAppOpenAd(); });
    l.onDisplayFailed = OnMain<const std::string&, const sdk::AdError&>(
        [this](const std::string&, const sdk::AdError&) { LoadAppOpenAd(); });
    l.onRevenuePaid = OnMain<const sdk::AdRevenue&>([this](const sdk::AdRevenue& r) { AppOpenAdHandleAdPaidEvent(r); });
    unit.SetListener(std::move(l));
}

void AdsManager::AppOpenAdHandleAdPaidEvent(const sdk::AdRevenue& revenue) {
    TrackAdmobRevenue(revenue, "Track App Open Ad Revenue: ");
}

void AdsManager::BannerAdHandleAdPaidEvent(const sdk::AdRevenue& revenue) {
    TrackAdmobRevenue(revenue, "Track Banner Ad Revenue: ");
}

// The value arrives in millionths of the currency unit: 12500 becomes 0.0125. A float holds whole
// numbers exactly only up to 16777216, so amounts above about 16.78 units may be rounded.
void AdsManager::TrackAdmobRevenue(const sdk::AdRevenue& revenue, const char* what) {
    sdk::AdRevenueRecord record;
    record.source = "admob_sdk";
    // single precision, as the attribution SDK takes it
    record.revenue = static_cast<float>(revenue.valueMicros) / 1000000.0f;
    record.currency = revenue.currency;
    record.network = revenue.networkName;
    Hub()->Attribution().TrackAdRevenue(record);
    Log::Info("{}{} - {}", what, record.revenue, record.network);
}

} // namespace figura
