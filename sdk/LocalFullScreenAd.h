#pragma once

#include "sdk/IFullScreenAd.h"
#include "sdk/LocalAdStage.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace figura::sdk {

/// Stand-in full-screen ad unit: idle -> loading (loadDelay) -> loaded -> showing (countdown) -> idle.
/// Every notification is delivered from a later Tick, as a real SDK delivers them asynchronously.
class LocalFullScreenAd final : public IFullScreenAd, public LocalAdUnit {
public:
    enum class State { Idle, Loading, Loaded, Showing };

    LocalFullScreenAd(std::weak_ptr<LocalAdStage> stage, std::string network, AdFormat format, std::string adUnitId);
    ~LocalFullScreenAd() override;

    [[nodiscard]] AdFormat Format() const override { return format; }
    [[nodiscard]] const std::string& AdUnitId() const override { return adUnitId; }
    void SetListener(FullScreenAdListener l) override { listener = std::move(l); }
    void SetLocalExtra(const std::string& key, const std::string& value) override { extras[key] = value; }
    void Load() override;
    [[nodiscard]] bool IsReady() const override;
    void Discard() override {
        if (state == State::Loaded) state = State::Idle;
    }
    void Show(ShowDone done = {}) override;

    void Tick(float dt) override;

    [[nodiscard]] State GetState() const { return state; }
    [[nodiscard]] const std::string& Network() const { return network; }
    [[nodiscard]] float Duration() const { return duration; }
    [[nodiscard]] float Remaining() const { return remaining; }
    [[nodiscard]] const std::map<std::string, std::string>& LocalExtras() const { return extras; }
    /// The notifications as set, for tests that play an SDK calling them from its own threads.
    [[nodiscard]] const FullScreenAdListener& Listener() const { return listener; }
    /// Ends the show now (stage's WatchToEnd / CloseCurrent).
    void Finish(AdOutcome outcome);

private:
    void Post(std::function<void()> f) { pending.push_back(std::move(f)); }
    [[nodiscard]] float CountdownSeconds() const;

    std::weak_ptr<LocalAdStage> stage;
    std::string network;
    AdFormat format;
    std::string adUnitId;
    FullScreenAdListener listener;
    std::map<std::string, std::string> extras;
    State state = State::Idle;
    float loadTimer = 0.0f;
    float duration = 0.0f;
    float remaining = 0.0f;
    bool closeAtFirstTick = false;
    ShowDone showDone;
    std::vector<std::function<void()>> pending;
};

} // namespace figura::sdk
