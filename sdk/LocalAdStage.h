#pragma once

#include "sdk/AdTypes.h"
#include "sdk/DeploymentSettings.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace figura::sdk {

/// What the local advertisements do when shown. A test or driver sets it; the player can still close a
/// shown ad early (CloseCurrent) while it is Watch.
enum class AdDecision {
    Watch, ///< the countdown runs to its end: watched (rewarded: granted)
    Close, ///< a shown ad closes at once, before its end (rewarded: nothing granted)
    None,  ///< no advertisement loads or shows anywhere (no fill)
};

[[nodiscard]] std::optional<AdDecision> ParseAdDecision(std::string_view text);
[[nodiscard]] const char* AdDecisionName(AdDecision d);

/// The full-screen overlay as the drawing side sees it.
struct AdOverlay {
    AdFormat format = AdFormat::Interstitial;
    std::string network;
    float duration = 0.0f;  ///< seconds
    float remaining = 0.0f; ///< seconds of countdown left
};

/// A banner on screen.
struct VisibleBanner {
    std::string network;
    AdFormat format = AdFormat::Banner;
};

/// Ticked by whatever owns the stage on the engine clock.
class LocalAdUnit {
  public:
    virtual ~LocalAdUnit() = default;
    virtual void Tick(float dt) = 0;
};

class LocalFullScreenAd;
class LocalBannerAd;

/// The shared screen of every local ad network: the decision, the one full-screen ad on screen, the visible
/// banners, and the engine-clock tick of every unit. Logic only: a view reads Overlay and VisibleBanners
/// each frame and calls CloseCurrent for the player's close button. Main thread only.
class LocalAdStage {
  public:
    explicit LocalAdStage(StandInAdSettings settings);
    LocalAdStage(const LocalAdStage&) = delete;
    LocalAdStage& operator=(const LocalAdStage&) = delete;

    void SetDecision(AdDecision d);
    [[nodiscard]] AdDecision Decision() const { return decision; }
    [[nodiscard]] bool NoFill() const { return decision == AdDecision::None; }

    [[nodiscard]] bool IsShowing() const { return showing != nullptr; }
    [[nodiscard]] std::optional<AdOverlay> Overlay() const;
    /// Ends the shown ad as watched to its end (driver's "watch now").
    void WatchToEnd();
    /// Ends the shown ad as closed early (the overlay's close button).
    void CloseCurrent();
    [[nodiscard]] std::vector<VisibleBanner> VisibleBanners() const;

    /// Advances loads and countdowns of every unit by `dt` seconds.
    void Tick(float dt);

    [[nodiscard]] const StandInAdSettings& Settings() const { return settings; }
    [[nodiscard]] int ShownCount() const { return shownCount; }
    [[nodiscard]] int WatchedCount() const { return watchedCount; }
    [[nodiscard]] int ClosedEarlyCount() const { return closedEarlyCount; }

    // Called by the units.
    void Register(LocalAdUnit& unit);
    void Unregister(LocalAdUnit& unit);
    void AddBanner(LocalBannerAd& banner);
    void RemoveBanner(LocalBannerAd& banner);
    bool BeginShow(LocalFullScreenAd& ad);
    void EndShow(LocalFullScreenAd& ad, AdOutcome outcome);

  private:
    StandInAdSettings settings;
    AdDecision decision = AdDecision::Watch;
    LocalFullScreenAd* showing = nullptr;
    std::vector<LocalAdUnit*> units;
    std::vector<LocalBannerAd*> banners;
    int shownCount = 0;
    int watchedCount = 0;
    int closedEarlyCount = 0;
};

} // namespace figura::sdk
