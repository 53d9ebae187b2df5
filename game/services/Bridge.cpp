/*
 * Gives the game one object through which it reaches advertisements, analytics, attribution, cross
 * promotion and web pages. Awake registers the single instance and starts the ad service; the ad
 * calls then forward to the AdsManager of the bridge's scene. Attribution events go through
 * ExecuteOnMainThread, and analytics events wait in a second queue until Firebase is ready; Update
 * serves both. The home scene has to be set before Instance can find or create a bridge, and once
 * the registered bridge is destroyed Instance returns null.
 */
#include "game/services/Bridge.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/net/UrlOpener.h"
#include "engine/ui/Image.h"
#include "game/model/ServiceRequests.h"
#include "game/model/SingletonServices.h"
#include "game/services/AdsManager.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/CrossAdsManager.h"
#include "game/services/ServicesManager.h"
#include "sdk/LocalAdView.h"
#include "sdk/ServiceHub.h"

namespace figura {

namespace Log = engine::Log;

namespace {

// The requests of the parts below the services; each finds the bridge as it is asked.
class LiveRequests final : public ServiceRequests {
public:
    // The event is queued right after the ad is requested and does not wait for the reward; only
    // `granted` depends on that.
    void ShowRewardedAd(std::function<void()> granted, const std::string& eventAfter) override {
        WithBridge([&](Bridge& bridge) {
            bridge.ShowRewardedAd(std::move(granted));
            if (!eventAfter.empty()) bridge.SendEventToFirebase(eventAfter);
        });
    }
    void OpenRate() override {
        WithBridge([](Bridge& b) { b.OpenRate(); });
    }
};

} // namespace

// The static object lives until the program ends, so the installed pointer stays valid. Repeated
// calls, from SetHomeScene and from Awake, install the same object.
void Bridge::InstallRequests() {
    static LiveRequests requests;
    ServiceRequests::Install(&requests);
}

void Bridge::SetHomeScene(engine::Scene* scene) {
    InstallRequests();
    SingletonServicesScene::Set(scene);
}

bool Bridge::IsHomeScene(const engine::Scene* scene) { return SingletonServicesScene::Is(scene); }

// The instance is checked again under the lock, because another caller may have registered one
// between the first check and the lock. A bridge already placed in the home scene is preferred to
// a new one.
Bridge* Bridge::Instance() {
    if (applicationIsQuitting) {
        Log::Error("[Singleton] Instance 'Bridge' already destroyed on application quit. Won't create again - "
                   "returning null.");
        return nullptr;
    }
    if (instance == nullptr) {
        std::lock_guard lock(lockObject);
        if (instance == nullptr) {
            engine::Scene* homeScene = SingletonServicesScene::Get();
            if (homeScene == nullptr) {
                Log::Error("[Singleton] no scene to create 'Bridge' in; returning null.");
                return nullptr;
            }
            if (Bridge* found = homeScene->FindObjectOfType<Bridge>(true)) {
                instance = found;
            } else {
                engine::GameObject& obj = homeScene->CreateObject("Bridge");
                obj.AddComponent<Bridge>();
                homeScene->Awaken(obj); // its Awake registers it
            }
        }
    }
    return instance;
}

// The bridge has to be destroyed first, and its OnDestroy sets applicationIsQuitting. Unless that
// is cleared here, Instance would return null in every later test.
void Bridge::ResetStaticsForTests() {
    FIGURA_ASSERT(instance == nullptr, "a bridge is still registered");
    instance = nullptr;
    applicationIsQuitting = false;
    SingletonServicesScene::Set(nullptr);
}

void Bridge::Awake() {
    InstallRequests();
    // A second bridge destroys its own object and leaves before `registered` is set, so it neither
    // starts the services nor ends them in OnDestroy.
    if (!engine::ClaimInstance(instance, *this)) {
        GetScene().Destroy(Owner());
        return;
    }
    registered = true;
    // One scene for the whole run, so surviving scene loads needs nothing more.
    StartServices();
}

void Bridge::OnDestroy() {
    // Only the registered bridge ends the service run; a duplicate destroying itself must not.
    if (!registered && instance != this) return;
    engine::ReleaseInstance(instance, *this);
    // From here on Instance refuses to create a replacement, so a late call during shutdown gets
    // null.
    applicationIsQuitting = true;
}

namespace {
// The ad service of the bridge's own scene (found or made there); null once the game is quitting.
AdsManager* Ads(engine::Scene& scene) { return AdsManager::Instance(scene); }
} // namespace

void Bridge::StartServices() {
    if (!Hub()) {
        Log::Warn("Bridge: no services set up on the scene; advertisements and analytics are off");
        return;
    }
    Ads(GetScene()); // the ad service loads its advertisements from the start, before the first request
}

void Bridge::Start() {
    if (Hub()) sdk::LocalAdView::Ensure(GetScene());
}

sdk::ServiceHub* Bridge::Hub() const { return GetScene().GetSystem<sdk::ServiceHub>(); }

// Analytics events leave in the order they were queued, and readiness is asked again before each.
// Until Firebase is ready they stay in the queue, so events sent during startup are kept.
void Bridge::Update() {
    ExecuteOnMainThread.Drain();
    while (!LogEventFirebaseOnMainThread.empty() && IsFirebaseReady()) {
        // The action is taken out of the queue before it runs, so it may queue further events
        // without disturbing its own entry.
        Action a = std::move(LogEventFirebaseOnMainThread.front());
        LogEventFirebaseOnMainThread.pop_front();
        if (a) a();
    }
}

void Bridge::ShowInterstitialAd(bool ignoreAdDuration) {
    Log::Info("Show Interstitial Ad");
    if (AdsManager* ads = Ads(GetScene())) ads->ShowInterstitialAd(ignoreAdDuration);
}

void Bridge::ShowRewardedAd(Action OnCompleted) {
    Log::Info("Show Rewarded Ad");
    if (AdsManager* ads = Ads(GetScene())) ads->ShowRewardedAd(std::move(OnCompleted));
}

// If the Max banner has not loaded yet, the show does nothing. Hiding the menu banner still
// matters then: it clears isShowingAdmobBanner, which would otherwise keep the Max banner from
// showing itself on load.
void Bridge::ShowMaxBannerAd() {
    Log::Info("Show Max Banner Ad");
    if (AdsManager* ads = Ads(GetScene())) {
        ads->ShowMaxBannerAd();
        ads->HideAdmobBannerAd();
    }
}

// Hiding the Max banner also clears the flag that would make OnBannerViewLoaded hide a menu view
// that loads later.
void Bridge::ShowAdmobBannerAd() {
    Log::Info("Show Admob Banner Ad");
    if (AdsManager* ads = Ads(GetScene())) {
        ads->ShowAdmobBannerAd();
        ads->HideMaxBannerAd();
    }
}

// This tells only that the main network is initialized, not that an ad is loaded; the two queries
// below answer that.
bool Bridge::IsAdsReady() const {
    AdsManager* ads = Ads(GetScene());
    return ads && ads->isInitializedMax;
}
bool Bridge::IsRewardedAdReady() const {
    AdsManager* ads = Ads(GetScene());
    return ads && ads->IsRewardedAdReady();
}
bool Bridge::IsInterstitialAdReady() const {
    AdsManager* ads = Ads(GetScene());
    return ads && ads->IsInterstitialAdReady();
}

// The name is copied into the action, since it may be sent many frames later. The hub is looked up
// when the action runs; without one the event is only logged.
void Bridge::SendEventToFirebase(const std::string& eventName) {
    LogEventFirebaseOnMainThread.push_back([this, eventName] {
        if (sdk::ServiceHub* hub = Hub()) hub->Analytics().LogEvent(eventName);
        Log::Info("{}", eventName);
    });
}

void Bridge::SendEventLoadLevel(int lv) { SendEventToFirebase(AnalyticsEvents::LevelLoaded(lv)); }

void Bridge::SendEventShowHint(int lv) {
    Log::Info("Hint Level {}", AnalyticsEvents::TwoDigitLevel(lv));
    SendEventToFirebase(AnalyticsEvents::Hint(lv));
}

// Unlike the analytics events, this does not wait for Firebase; it goes out when Update next
// drains the queue.
void Bridge::SendEventToAdjust(const std::string& eventToken) {
    ExecuteOnMainThread.Post([this, eventToken] {
        if (sdk::ServiceHub* hub = Hub()) hub->Attribution().TrackEvent(eventToken);
    });
}

bool Bridge::IsFirebaseReady() const {
    // found or created in the bridge's own scene, so tests with a scene of their own get theirs
    const ServicesManager* services = ServicesManager::Instance(GetScene());
    return services && services->IsFirebaseInitialized();
}

// A null container skips the scaling and the picture but is still passed on to the cross-promotion
// service.
void Bridge::ShowCrossAds(engine::GameObject* container, float scale, float delayShow) {
    if (container) {
        container->transform.SetLocalScale({scale, scale});
        // The container's placeholder picture goes before the panel is shown over it.
        if (engine::Image* image = container->GetComponent<engine::Image>()) GetScene().Destroy(*image);
    }
    if (CrossAdsManager* cross = CrossAdsManager::Instance(GetScene())) cross->ShowCrossAds(container, delayShow);
}

void Bridge::HideCrossAds(engine::GameObject* container) {
    (void)container; // one panel: hiding it anywhere hides it
    if (CrossAdsManager* cross = CrossAdsManager::Instance(GetScene())) cross->HideCrossAds();
}

// `what` only names the page in the warning. Callers without a hub pass an empty address, which is
// never opened, because the same lookup fails here and returns first.
void Bridge::OpenPage(const std::string& url, const char* what) {
    sdk::ServiceHub* hub = Hub();
    if (!hub) {
        Log::Warn("Bridge: no services set up; the {} page is not opened", what);
        return;
    }
    hub->Urls().Open(url);
}

void Bridge::OpenRate() {
    sdk::ServiceHub* hub = Hub();
    if (!hub) return OpenPage({}, "store");
    const sdk::WebSettings& web = hub->Settings().web;
    // A store page that already has a query is extended with '&', another starts one with '?':
    // "details" becomes "details?id=..." and "details?hl=en" becomes "details?hl=en&id=...". The
    // id is percent-encoded so its characters cannot break the query.
    const char joiner = web.storePage.find('?') == std::string::npos ? '?' : '&';
    OpenPage(web.storePage + joiner + "id=" + engine::UrlOpener::PercentEncode(web.applicationId), "store");
}

void Bridge::TermsOfService() {
    // The address comes from the hub's settings, so without a hub there is none to read; the call
    // is made anyway to log the warning.
    if (sdk::ServiceHub* hub = Hub()) OpenPage(hub->Settings().web.termsOfService, "terms");
    else OpenPage({}, "terms");
}

void Bridge::PrivacyPolicy() {
    if (sdk::ServiceHub* hub = Hub()) OpenPage(hub->Settings().web.privacyPolicy, "privacy");
    else OpenPage({}, "privacy");
}

// The operations are registered under strings, so renaming a method in C++ does not change the
// name it is bound by.
void Bridge::RegisterBindings(engine::ComponentBindings<Bridge>& b) {
    b.Operation<&Bridge::ShowInterstitialAd>("ShowInterstitialAd")
        .Operation<&Bridge::ShowMaxBannerAd>("ShowMaxBannerAd")
        .Operation<&Bridge::ShowAdmobBannerAd>("ShowAdmobBannerAd")
        .Operation<&Bridge::SendEventLoadLevel>("SendEventLoadLevel")
        .Operation<&Bridge::SendEventShowHint>("SendEventShowHint")
        .Operation<&Bridge::HideCrossAds>("HideCrossAds")
        .Operation<&Bridge::OpenRate>("OpenRate")
        .Operation<&Bridge::TermsOfService>("TermsOfService")
        .Operation<&Bridge::PrivacyPolicy>("PrivacyPolicy");
}

} // namespace figura
