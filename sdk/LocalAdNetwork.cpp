/*
 * Queues initialisation and debugger requests, so a caller is not answered inside its own request.
 * Tick settles them and hands their callbacks to the shared stage. Full-screen units are kept here
 * for reuse, while each banner is new and belongs to the caller.
 */
#include "sdk/LocalAdNetwork.h"

#include "engine/core/Log.h"
#include "sdk/LocalBannerAd.h"

#include <utility>

namespace figura::sdk {

LocalAdNetwork::LocalAdNetwork(std::string n, std::shared_ptr<LocalAdStage> s)
    : name(std::move(n)), stage(std::move(s)) {}

void LocalAdNetwork::Initialize(std::function<void(bool ok)> done) { pendingInit.push_back(std::move(done)); }

void LocalAdNetwork::OpenDebugger(std::function<void(bool ok)> done) {
    engine::Log::Info("local ads: {} has no debugger; nothing opened", name);
    if (done) pendingDebugger.push_back(std::move(done));
}

void LocalAdNetwork::Tick() {
    std::vector<std::function<void()>> work;
    // Both queues are emptied before delivery, so a request made from a callback waits for a later
    // Tick. Initialisation answers are listed ahead of debugger answers.
    for (auto& done : std::exchange(pendingInit, {})) {
        const bool ok = stage->TakeInitialization(name);
        if (ok) initialized = true;
        else engine::Log::Info("local ads: {} failed to initialise (scripted)", name);
        if (done) work.push_back([done = std::move(done), ok] { done(ok); });
    }
    for (auto& done : std::exchange(pendingDebugger, {})) work.push_back([done = std::move(done)] { done(false); });
    stage->Deliver(std::move(work));
}

IFullScreenAd& LocalAdNetwork::Unit(AdFormat format, const std::string& adUnitId) {
    for (auto& u : units)
        if (u->Format() == format && u->AdUnitId() == adUnitId) return *u;
    // Held by pointer, so references already returned stay valid as the list grows. One id under
    // two formats makes two units.
    units.push_back(std::make_unique<LocalFullScreenAd>(stage, name, format, adUnitId));
    return *units.back();
}

IFullScreenAd& LocalAdNetwork::Interstitial(const std::string& id) { return Unit(AdFormat::Interstitial, id); }
IFullScreenAd& LocalAdNetwork::Rewarded(const std::string& id) { return Unit(AdFormat::Rewarded, id); }
IFullScreenAd& LocalAdNetwork::AppOpen(const std::string& id) { return Unit(AdFormat::AppOpen, id); }

std::unique_ptr<IBannerAd> LocalAdNetwork::CreateBanner(const std::string& adUnitId) {
    return std::make_unique<LocalBannerAd>(stage, name, adUnitId);
}

} // namespace figura::sdk
