#pragma once

#include "sdk/AdTypes.h"
#include "sdk/DeploymentSettings.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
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
/// each frame and calls CloseCurrent for the player's close button. Also what tests and the driver script:
/// fill per network and format, scripted load and initialisation failures, load latency, notifications
/// from a worker thread, and the wall clock the networks date their ads by. Main thread only, apart from
/// the worker that runs Deliver'ed notifications.
class LocalAdStage {
public:
    explicit LocalAdStage(StandInAdSettings settings);
    ~LocalAdStage();
    LocalAdStage(const LocalAdStage&) = delete;
    LocalAdStage& operator=(const LocalAdStage&) = delete;

    void SetDecision(AdDecision d);
    [[nodiscard]] AdDecision Decision() const { return decision; }
    [[nodiscard]] bool NoFill() const { return decision == AdDecision::None; }

    /// Fill of one network's units: `format` empty for all of its formats. A format rule beats the
    /// network's own.
    void SetFill(const std::string& network, std::optional<AdFormat> format, bool fill);
    /// Share of the loads that fill (0..1), spread evenly: 0.5 fills every second load.
    void SetFillRate(const std::string& network, std::optional<AdFormat> format, double rate);
    /// The next `n` loads of the network (and format) fail, then loads fill again.
    void FailNextLoads(const std::string& network, std::optional<AdFormat> format, int n);
    /// The next `n` initialisations of the network fail.
    void FailNextInitializations(const std::string& network, int n);
    /// Seconds from a load request to its answer.
    void SetLoadDelay(float seconds);
    [[nodiscard]] float LoadDelay() const { return settings.loadDelay; }
    /// Decides one load of the units: false means "no fill" (counts a scripted failure down).
    bool TakeLoadFill(const std::string& network, AdFormat format);
    /// Decides one initialisation: false means it fails.
    bool TakeInitialization(const std::string& network);

    /// Notifications from a worker thread (true) or the main thread's Tick (false).
    void SetCallbackThread(bool on);
    [[nodiscard]] bool IsCallbackThread() const { return worker.joinable(); }
    /// Runs SDK notifications: inline, or on the worker, which finishes them before the next Tick.
    void Deliver(std::vector<std::function<void()>> work);
    /// Waits until the worker has run everything handed to it (no-op without a worker).
    void WaitForCallbacks();

    /// Wall-clock seconds as the networks see them: advances with Tick and by AdvanceClock.
    [[nodiscard]] double Now() const { return wallClock; }
    void AdvanceClock(double seconds);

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
    /// Banner views alive now (shown or not).
    [[nodiscard]] int BannerViewCount() const { return static_cast<int>(banners.size()); }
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
    struct FillRule {
        std::optional<bool> fill;
        int failNext = 0;
        std::optional<double> rate;
        long loads = 0; ///< loads decided under `rate`
    };
    FillRule& Rule(const std::string& network, std::optional<AdFormat> format);
    void WorkerLoop();
    void StopWorker();

    StandInAdSettings settings;
    std::map<std::string, FillRule> rules;
    std::map<std::string, int> initFailures;
    double wallClock = 0.0;
    std::thread worker;
    std::mutex workerMutex;
    std::condition_variable workerWake;
    std::vector<std::function<void()>> workerJobs;
    bool workerBusy = false;
    bool workerStop = false;
    AdDecision decision = AdDecision::Watch;
    LocalFullScreenAd* showing = nullptr;
    std::vector<LocalAdUnit*> units;
    std::vector<LocalBannerAd*> banners;
    int shownCount = 0;
    int watchedCount = 0;
    int closedEarlyCount = 0;
};

} // namespace figura::sdk
