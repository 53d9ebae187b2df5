/*
 * Takes two full-screen units and two banners from the hub in Start, loads them, then shows them
 * on request. Before Start the show calls do nothing and the ready queries give false. An unready
 * full-screen unit is asked to load and the request is dropped; a shown one loads its next ad when
 * its outcome arrives.
 */
#include "game/services/DirectAdsLink.h"

#include "engine/core/Log.h"
#include "sdk/ServiceHub.h"

namespace figura {

namespace Log = engine::Log;

// Defined here because the header only forward-declares IBannerAd, and unique_ptr needs the
// complete type to destroy one.
DirectAdsLink::DirectAdsLink() = default;
DirectAdsLink::~DirectAdsLink() = default;

void DirectAdsLink::Start(sdk::ServiceHub& h) {
    // A repeat with the same hub must not create the banners again; another hub replaces every
    // unit.
    if (hub == &h) return;
    hub = &h;
    const sdk::DeploymentSettings& s = hub->Settings();
    hub->Max().Initialize({});
    interstitial = &hub->Max().Interstitial(s.max.androidInterstitialAdUnitID);
    rewarded = &hub->Max().Rewarded(s.max.androidRewardedAdUnitID);
    interstitial->Load();
    rewarded->Load();
    inLevelBanner = hub->Max().CreateBanner(s.max.androidBannerAdUnitID);
    menuBanner = hub->Admob().CreateBanner(s.admob.androidBannerAdUnitID);
    inLevelBanner->Load();
    menuBanner->Load();
}

void DirectAdsLink::ShowInterstitial() {
    if (!interstitial) return;
    if (!interstitial->IsReady()) {
        Log::Info("no interstitial advertisement loaded; request dropped");
        interstitial->Load();
        return;
    }
    // The callback holds the unit itself, so it does not touch this object's members.
    sdk::IFullScreenAd* unit = interstitial;
    unit->Show([unit](sdk::AdOutcome) { unit->Load(); });
}

void DirectAdsLink::ShowRewarded(Action onCompleted, Post post) {
    if (!rewarded) return;
    if (!rewarded->IsReady()) {
        Log::Info("no rewarded advertisement loaded; nothing granted");
        rewarded->Load();
        return;
    }
    sdk::IFullScreenAd* unit = rewarded;
    unit->Show([unit, onCompleted = std::move(onCompleted), post = std::move(post)](sdk::AdOutcome outcome) {
        // Other outcomes grant nothing, yet the next load still starts.
        if (outcome == sdk::AdOutcome::Watched && onCompleted && post) post(onCompleted);
        unit->Load();
    });
}

void DirectAdsLink::ShowInLevelBanner() {
    if (inLevelBanner) inLevelBanner->Show();
    if (menuBanner) menuBanner->Hide();
}

void DirectAdsLink::ShowMenuBanner() {
    if (menuBanner) menuBanner->Show();
    if (inLevelBanner) inLevelBanner->Hide();
}

bool DirectAdsLink::IsInitialized() const {
    return hub && hub->Max().IsInitialized();
}
bool DirectAdsLink::IsInterstitialReady() const {
    return interstitial && interstitial->IsReady();
}
bool DirectAdsLink::IsRewardedReady() const {
    return rewarded && rewarded->IsReady();
}

} // namespace figura
