#include "sdk/LocalAdStage.h"

#include "engine/core/Log.h"
#include "sdk/LocalBannerAd.h"
#include "sdk/LocalFullScreenAd.h"

#include <algorithm>

namespace figura::sdk {

namespace Log = engine::Log;

std::optional<AdDecision> ParseAdDecision(std::string_view text) {
    if (text == "watch") return AdDecision::Watch;
    if (text == "close") return AdDecision::Close;
    if (text == "none") return AdDecision::None;
    return std::nullopt;
}

const char* AdDecisionName(AdDecision d) {
    switch (d) {
    case AdDecision::Watch:
        return "watch";
    case AdDecision::Close:
        return "close";
    case AdDecision::None:
        return "none";
    }
    return "watch";
}

LocalAdStage::LocalAdStage(StandInAdSettings s) : settings(std::move(s)) {
    decision =
        settings.forcedNoFill ? AdDecision::None : ParseAdDecision(settings.decision).value_or(AdDecision::Watch);
}

void LocalAdStage::SetDecision(AdDecision d) {
    if (d == decision) return;
    decision = d;
    Log::Info("local ads: decision is now \"{}\"", AdDecisionName(d));
}

std::optional<AdOverlay> LocalAdStage::Overlay() const {
    if (!showing) return std::nullopt;
    return AdOverlay{showing->Format(), showing->Network(), showing->Duration(), showing->Remaining()};
}

void LocalAdStage::WatchToEnd() {
    if (showing) showing->Finish(AdOutcome::Watched);
}

void LocalAdStage::CloseCurrent() {
    if (showing) showing->Finish(AdOutcome::ClosedEarly);
}

std::vector<VisibleBanner> LocalAdStage::VisibleBanners() const {
    std::vector<VisibleBanner> out;
    for (const LocalBannerAd* b : banners)
        if (b->IsVisible() && b->IsLoaded()) out.push_back({b->Network(), AdFormat::Banner});
    return out;
}

void LocalAdStage::Tick(float dt) {
    // A unit may be destroyed by a callback of another; tick only those still registered.
    const std::vector<LocalAdUnit*> snapshot = units;
    for (LocalAdUnit* u : snapshot)
        if (std::find(units.begin(), units.end(), u) != units.end()) u->Tick(dt);
}

void LocalAdStage::Register(LocalAdUnit& unit) {
    units.push_back(&unit);
}

void LocalAdStage::Unregister(LocalAdUnit& unit) {
    std::erase(units, &unit);
    if (showing == &unit) showing = nullptr;
}

void LocalAdStage::AddBanner(LocalBannerAd& banner) {
    banners.push_back(&banner);
}

void LocalAdStage::RemoveBanner(LocalBannerAd& banner) {
    std::erase(banners, &banner);
}

bool LocalAdStage::BeginShow(LocalFullScreenAd& ad) {
    if (showing && showing != &ad) return false;
    showing = &ad;
    ++shownCount;
    return true;
}

void LocalAdStage::EndShow(LocalFullScreenAd& ad, AdOutcome outcome) {
    if (showing != &ad) return;
    showing = nullptr;
    if (outcome == AdOutcome::Watched) ++watchedCount;
    if (outcome == AdOutcome::ClosedEarly) ++closedEarlyCount;
}

} // namespace figura::sdk
