/*
 * Runs the shared screen behind the local ads: it decides whether a load fills, lets one
 * full-screen ad show at a time and ticks the registered units. Units hold their results as
 * callbacks and pass them to Deliver, which runs them inline or queues them for the worker. Tick
 * first waits for that worker, then moves the clock, then ticks the units. The stage keeps plain
 * pointers to units and banners, so they must unregister before they die.
 */
#include "sdk/LocalAdStage.h"

#include "engine/core/Log.h"
#include "sdk/LocalBannerAd.h"
#include "sdk/LocalFullScreenAd.h"

#include <algorithm>
#include <charconv>
#include <cmath>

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
    case AdDecision::Watch: return "watch";
    case AdDecision::Close: return "close";
    case AdDecision::None: return "none";
    }
    return "watch";
}

namespace {
std::string RuleKey(const std::string& network, std::optional<AdFormat> format) {
    // Without a format the key is the bare network name, which is how a rule for the whole network
    // is stored.
    return format ? network + "/" + AdFormatName(*format) : network;
}
} // namespace

LocalAdStage::LocalAdStage(StandInAdSettings s) : settings(std::move(s)) {
    // A forced no-fill beats the configured decision, and text that does not parse falls back to
    // Watch.
    decision =
        settings.forcedNoFill ? AdDecision::None : ParseAdDecision(settings.decision).value_or(AdDecision::Watch);
    // These keys are used as written, so they must have the form RuleKey builds: the network, or
    // network/format.
    for (const std::string& key : settings.noFill) rules[key].fill = false;
    // A count of 1073741824 failures works as "fails for good" without a separate flag.
    for (const std::string& network : settings.failInit) initFailures[network] = 1 << 30;
    for (const auto& [key, text] : settings.fillRates) {
        double rate = -1.0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), rate);
        // The end check rejects trailing text such as "0.5x", and the negated range test also
        // rejects NaN, which fails both comparisons.
        if (ec != std::errc{} || end != text.data() + text.size() || !(rate >= 0.0 && rate <= 1.0))
            Log::Warn("local ads: fill rate of \"{}\" should be a number from 0 to 1; ignored", key);
        else rules[key].rate = rate;
    }
    // Started in the constructor body because the mutex and condition variable are declared after
    // the thread and must exist before the loop uses them.
    if (settings.callbackThread) SetCallbackThread(true);
}

// Destroying a joinable std::thread terminates the program, so the worker is joined here, after it
// has run what is still queued.
LocalAdStage::~LocalAdStage() { StopWorker(); }

LocalAdStage::FillRule& LocalAdStage::Rule(const std::string& network, std::optional<AdFormat> format) {
    // Creates a blank rule when there is none; with no fill, rate or failures set, it leaves the
    // outcome of loads unchanged.
    return rules[RuleKey(network, format)];
}

void LocalAdStage::SetFill(const std::string& network, std::optional<AdFormat> format, bool fill) {
    Rule(network, format).fill = fill;
    Log::Info("local ads: {} {}", RuleKey(network, format), fill ? "fills" : "has no fill");
}

void LocalAdStage::SetFillRate(const std::string& network, std::optional<AdFormat> format, double rate) {
    FillRule& r = Rule(network, format);
    r.rate = std::clamp(rate, 0.0, 1.0);
    // Restarts the pattern, so a new rate does not continue from the position reached under the
    // old one.
    r.loads = 0;
}

void LocalAdStage::FailNextLoads(const std::string& network, std::optional<AdFormat> format, int n) {
    Rule(network, format).failNext = n > 0 ? n : 0;
}

void LocalAdStage::FailNextInitializations(const std::string& network, int n) { initFailures[network] = n > 0 ? n : 0; }

void LocalAdStage::SetLoadDelay(float seconds) { settings.loadDelay = seconds > 0.0f ? seconds : 0.0f; }

// Checks in order: the None decision, scripted failures, fixed fill, fill rate, and finally a
// default of filling. Each pass tries the format's key before the network's.
bool LocalAdStage::TakeLoadFill(const std::string& network, AdFormat format) {
    if (NoFill()) return false;
    for (const std::string& key : {RuleKey(network, format), network}) {
        auto it = rules.find(key);
        if (it == rules.end()) continue;
        if (it->second.failNext > 0) {
            // One load uses up one scripted failure: if the format's rule has one, the network's
            // count stays untouched.
            --it->second.failNext;
            return false;
        }
    }
    // This pass covers both keys before any rate is read, so a fixed fill on the network beats a
    // rate set for one format.
    for (const std::string& key : {RuleKey(network, format), network}) {
        auto it = rules.find(key);
        if (it != rules.end() && it->second.fill) return *it->second.fill;
    }
    for (const std::string& key : {RuleKey(network, format), network}) {
        auto it = rules.find(key);
        if (it == rules.end() || !it->second.rate) continue;
        const double n = static_cast<double>(it->second.loads++);
        const double rate = *it->second.rate;
        // Fills when the running total n * rate crosses a whole number. At 0.5, load n=0 goes from
        // 0 to 0.5 and fails, and n=1 goes from 0.5 to 1.0 and fills; at 0.25 the fourth load is
        // the first to fill.
        return std::floor((n + 1.0) * rate) > std::floor(n * rate);
    }
    return true;
}

bool LocalAdStage::TakeInitialization(const std::string& network) {
    auto it = initFailures.find(network);
    if (it == initFailures.end() || it->second <= 0) return true;
    --it->second;
    return false;
}

void LocalAdStage::SetCallbackThread(bool on) {
    if (on == IsCallbackThread()) return;
    if (!on) {
        StopWorker();
        return;
    }
    // An earlier stop leaves this true, and a new worker would then exit as soon as its queue was
    // empty.
    workerStop = false;
    worker = std::thread([this] { WorkerLoop(); });
}

void LocalAdStage::StopWorker() {
    if (!worker.joinable()) return;
    {
        std::lock_guard lock(workerMutex);
        workerStop = true;
    }
    // The worker and WaitForCallbacks share this condition variable, so all waiters are woken and
    // each rechecks its own predicate.
    workerWake.notify_all();
    worker.join();
}

void LocalAdStage::WorkerLoop() {
    std::unique_lock lock(workerMutex);
    for (;;) {
        workerWake.wait(lock, [this] { return workerStop || !workerJobs.empty(); });
        // Stopping waits for an empty queue, so notifications already handed over are still run.
        if (workerJobs.empty() && workerStop) return;
        auto jobs = std::exchange(workerJobs, {});
        // Set under the same lock that empties the queue; otherwise WaitForCallbacks could see no
        // jobs and return before this batch had run.
        workerBusy = true;
        // Jobs run unlocked so that one of them can call Deliver without deadlocking on the mutex.
        lock.unlock();
        for (auto& job : jobs) job();
        lock.lock();
        workerBusy = false;
        workerWake.notify_all();
    }
}

void LocalAdStage::Deliver(std::vector<std::function<void()>> work) {
    if (work.empty()) return;
    if (!worker.joinable()) {
        for (auto& f : work) f();
        return;
    }
    {
        std::lock_guard lock(workerMutex);
        for (auto& f : work) workerJobs.push_back(std::move(f));
    }
    workerWake.notify_all();
}

void LocalAdStage::WaitForCallbacks() {
    if (!worker.joinable()) return;
    std::unique_lock lock(workerMutex);
    // Must not be reached from a job on the worker: workerBusy stays true until the batch ends, so
    // the job would wait for itself.
    workerWake.wait(lock, [this] { return workerJobs.empty() && !workerBusy; });
}

void LocalAdStage::AdvanceClock(double seconds) {
    // Zero and negative steps are ignored, so the clock never runs backwards.
    if (seconds > 0.0) wallClock += seconds;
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
    // The worker's notifications of the last frame land before this one's, keeping their order.
    WaitForCallbacks();
    AdvanceClock(dt);
    // A unit may be destroyed by a callback of another; tick only those still registered.
    const std::vector<LocalAdUnit*> snapshot = units;
    // Units registered during this loop are not in the snapshot and get their first tick on the
    // next call.
    for (LocalAdUnit* u : snapshot)
        if (std::find(units.begin(), units.end(), u) != units.end()) u->Tick(dt);
}

void LocalAdStage::Register(LocalAdUnit& unit) { units.push_back(&unit); }

void LocalAdStage::Unregister(LocalAdUnit& unit) {
    WaitForCallbacks(); // none of its notifications may still be running
    std::erase(units, &unit);
    // An ad destroyed while on screen frees the screen without counting as watched or closed
    // early.
    if (showing == &unit) showing = nullptr;
}

void LocalAdStage::AddBanner(LocalBannerAd& banner) { banners.push_back(&banner); }

void LocalAdStage::RemoveBanner(LocalBannerAd& banner) { std::erase(banners, &banner); }

bool LocalAdStage::BeginShow(LocalFullScreenAd& ad) {
    // While another ad holds the screen the request is refused and shownCount stays as it was.
    if (showing && showing != &ad) return false;
    showing = &ad;
    ++shownCount;
    return true;
}

void LocalAdStage::EndShow(LocalFullScreenAd& ad, AdOutcome outcome) {
    // Ignores an ad that does not hold the screen, so a repeated end cannot count twice or clear
    // another ad's turn.
    if (showing != &ad) return;
    showing = nullptr;
    if (outcome == AdOutcome::Watched) ++watchedCount;
    if (outcome == AdOutcome::ClosedEarly) ++closedEarlyCount;
}

} // namespace figura::sdk
