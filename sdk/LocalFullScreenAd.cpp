/*
 * Runs one ad unit as a state machine advanced by Tick. Load starts a timer, Tick settles it as
 * loaded or idle, Show claims the stage and Finish gives it back. Outcomes are queued with Post
 * and handed to the stage at the start of a following Tick, so listeners don't run inside the call
 * that caused them. The stage is held weakly and locked at each use, so the unit copes with it
 * being gone.
 */
#include "sdk/LocalFullScreenAd.h"

#include "engine/core/Log.h"

#include <utility>

namespace figura::sdk {

namespace Log = engine::Log;

namespace {
constexpr int NO_FILL = 204;
constexpr int NOT_READY = -24;
} // namespace

LocalFullScreenAd::LocalFullScreenAd(std::weak_ptr<LocalAdStage> st, std::string net, AdFormat f, std::string id)
    : stage(std::move(st)), network(std::move(net)), format(f), adUnitId(std::move(id)) {
    if (auto s = stage.lock()) s->Register(*this);
}

LocalFullScreenAd::~LocalFullScreenAd() {
    if (auto s = stage.lock()) s->Unregister(*this);
}

float LocalFullScreenAd::CountdownSeconds() const {
    auto s = stage.lock();
    if (!s) return 0.0f;
    switch (format) {
    case AdFormat::Rewarded: return s->Settings().rewardedSeconds;
    case AdFormat::AppOpen: return s->Settings().appOpenSeconds;
    default: return s->Settings().interstitialSeconds;
    }
}

// A call while loading, loaded or showing is ignored, so one load gives one answer. With the stage
// gone the timer is zero and the next Tick returns the unit to idle.
void LocalFullScreenAd::Load() {
    if (state != State::Idle) return;
    auto s = stage.lock();
    state = State::Loading;
    loadTimer = s ? s->Settings().loadDelay : 0.0f;
}

bool LocalFullScreenAd::IsReady() const {
    auto s = stage.lock();
    return state == State::Loaded && s && !s->NoFill();
}

void LocalFullScreenAd::Show(ShowDone done) {
    auto s = stage.lock();
    // BeginShow comes last so that a unit that isn't ready never claims the stage. If only the
    // claim is refused, the unit stays Loaded and can be shown later.
    if (!IsReady() || !s || !s->BeginShow(*this)) {
        const AdError err{NOT_READY, IsReady() ? "another advertisement is on screen" : "no advertisement loaded"};
        if (state == State::Loaded && s && s->NoFill()) state = State::Idle; // the decision took it away
        Post([this, err, done = std::move(done)] {
            if (listener.onDisplayFailed) listener.onDisplayFailed(adUnitId, err);
            if (done) done(AdOutcome::Failed);
        });
        return;
    }
    state = State::Showing;
    duration = CountdownSeconds();
    remaining = duration;
    closeAtFirstTick = s->Decision() == AdDecision::Close;
    showDone = std::move(done);
    Log::Info("local ads: {} advertisement of {} on screen for {} s", AdFormatName(format), network, duration);
    const AdRevenue revenue{network,
                            adUnitId,
                            AdFormatName(format),
                            s->Settings().revenuePerImpression,
                            static_cast<long long>(s->Settings().revenuePerImpression * 1.0e6 + 0.5),
                            "USD"};
    Post([this, revenue] {
        if (listener.onDisplayed) listener.onDisplayed(adUnitId);
        if (listener.onRevenuePaid) listener.onRevenuePaid(revenue);
    });
}

void LocalFullScreenAd::Finish(AdOutcome outcome) {
    if (state != State::Showing) return;
    state = State::Idle;
    remaining = 0.0f;
    if (auto s = stage.lock()) s->EndShow(*this, outcome);
    Log::Info("local ads: {} advertisement of {} {}", AdFormatName(format), network,
              outcome == AdOutcome::Watched ? "watched to the end" : "closed early");
    // Taking showDone out leaves the member empty for the next show. A reward is reported before
    // onHidden, and done comes last.
    Post([this, outcome, done = std::exchange(showDone, {})] {
        if (outcome == AdOutcome::Watched && format == AdFormat::Rewarded && listener.onRewardReceived)
            listener.onRewardReceived(adUnitId);
        if (listener.onHidden) listener.onHidden(adUnitId);
        if (done) done(outcome);
    });
}

void LocalFullScreenAd::Tick(float dt) {
    // Deliver first: a notification may start the next load or show.
    if (auto s = stage.lock()) s->Deliver(std::exchange(pending, {}));

    if (state == State::Loading) {
        // With a delay of 1 s and ticks of 0.25 s, the fourth Tick settles the load and the fifth
        // hands over the answer.
        loadTimer -= dt;
        if (loadTimer > 0.0f) return;
        auto s = stage.lock();
        if (!s || !s->TakeLoadFill(network, format)) {
            state = State::Idle;
            Post([this] {
                if (listener.onLoadFailed) listener.onLoadFailed(adUnitId, AdError{NO_FILL, "no fill"});
            });
        } else {
            state = State::Loaded;
            Post([this] {
                if (listener.onLoaded) listener.onLoaded(adUnitId);
            });
        }
    } else if (state == State::Showing) {
        if (closeAtFirstTick) {
            Finish(AdOutcome::ClosedEarly);
            return;
        }
        remaining -= dt;
        if (remaining <= 0.0f) Finish(AdOutcome::Watched);
    }
}

} // namespace figura::sdk
