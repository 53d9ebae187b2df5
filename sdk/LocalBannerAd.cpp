/*
 * Plays a banner's life on the stage's clock: Load starts a timer, and Tick counts it down, asks
 * the stage for a fill and queues the listener calls. Those calls go out on the following Tick.
 */
#include "sdk/LocalBannerAd.h"

#include <utility>

namespace figura::sdk {

LocalBannerAd::LocalBannerAd(std::weak_ptr<LocalAdStage> st, std::string net, std::string id)
    : stage(std::move(st)), network(std::move(net)), adUnitId(std::move(id)) {
    if (auto s = stage.lock()) {
        s->Register(*this);
        s->AddBanner(*this);
    }
}

LocalBannerAd::~LocalBannerAd() {
    if (auto s = stage.lock()) {
        s->RemoveBanner(*this);
        // Waits for the worker, because queued notifications capture this.
        s->Unregister(*this);
    }
}

void LocalBannerAd::Load() {
    if (loading) return;
    auto s = stage.lock();
    loading = true;
    loadTimer = s ? s->Settings().loadDelay : 0.0f;
}

void LocalBannerAd::Tick(float dt) {
    // Sends the previous tick's results first, so even with no delay one Tick decides and the next
    // one notifies.
    if (auto s = stage.lock()) s->Deliver(std::exchange(pending, {}));
    if (!loading) return;
    loadTimer -= dt;
    if (loadTimer > 0.0f) return;
    loading = false;
    auto s = stage.lock();
    if (!s || !s->TakeLoadFill(network, AdFormat::Banner)) {
        pending.push_back([this] {
            if (listener.onLoadFailed) listener.onLoadFailed(adUnitId, AdError{204, "no fill"});
        });
        return;
    }
    loaded = true;
    // The cast truncates, so adding 0.5 rounds to the nearest millionth: 0.0125 becomes 12500.
    const AdRevenue revenue{network,
                            adUnitId,
                            "BANNER",
                            s->Settings().revenuePerImpression,
                            static_cast<long long>(s->Settings().revenuePerImpression * 1.0e6 + 0.5),
                            "USD"};
    pending.push_back([this, revenue] {
        if (listener.onLoaded) listener.onLoaded(adUnitId);
        if (listener.onRevenuePaid) listener.onRevenuePaid(revenue);
    });
}

} // namespace figura::sdk
