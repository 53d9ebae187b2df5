#include "sdk/LocalAdNetwork.h"

#include "engine/core/Log.h"
#include "sdk/LocalBannerAd.h"

#include <utility>

namespace figura::sdk {

LocalAdNetwork::LocalAdNetwork(std::string n, std::shared_ptr<LocalAdStage> s)
    : name(std::move(n)), stage(std::move(s)) {}

void LocalAdNetwork::Initialize(std::function<void(bool ok)> done) {
    pendingInit.push_back([this, done = std::move(done)](bool ok) {
        initialized = true;
        if (done) done(ok);
    });
}

void LocalAdNetwork::OpenDebugger(std::function<void(bool ok)> done) {
    engine::Log::Info("local ads: {} has no debugger; nothing opened", name);
    if (done) pendingInit.push_back([done = std::move(done)](bool) { done(false); });
}

void LocalAdNetwork::Tick() {
    auto work = std::exchange(pendingInit, {});
    for (auto& done : work) {
        if (done) done(true);
    }
}

IFullScreenAd& LocalAdNetwork::Unit(AdFormat format, const std::string& adUnitId) {
    for (auto& u : units)
        if (u->Format() == format && u->AdUnitId() == adUnitId) return *u;
    units.push_back(std::make_unique<LocalFullScreenAd>(stage, name, format, adUnitId));
    return *units.back();
}

IFullScreenAd& LocalAdNetwork::Interstitial(const std::string& id) {
    return Unit(AdFormat::Interstitial, id);
}
IFullScreenAd& LocalAdNetwork::Rewarded(const std::string& id) {
    return Unit(AdFormat::Rewarded, id);
}
IFullScreenAd& LocalAdNetwork::AppOpen(const std::string& id) {
    return Unit(AdFormat::AppOpen, id);
}

std::unique_ptr<IBannerAd> LocalAdNetwork::CreateBanner(const std::string& adUnitId) {
    return std::make_unique<LocalBannerAd>(stage, name, adUnitId);
}

} // namespace figura::sdk
