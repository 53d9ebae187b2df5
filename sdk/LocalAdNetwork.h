/*
 * Declares an ad network that reads its time from a stage it shares with other holders and owns
 * the full-screen units it hands out. Callers get references to those units, while a banner is
 * handed over as an owning pointer. Callbacks for initialisation and the debugger are held in
 * lists, so the owner has to keep calling Tick for initialisation to be answered.
 */
#pragma once

#include "sdk/IAdNetwork.h"
#include "sdk/LocalAdStage.h"
#include "sdk/LocalFullScreenAd.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace figura::sdk {

/// Stand-in ad network on the shared stage. Initialisation completes at the next Tick (or fails, when the
/// stage says so).
class LocalAdNetwork final : public IAdNetwork {
public:
    LocalAdNetwork(std::string name, std::shared_ptr<LocalAdStage> stage);

    [[nodiscard]] const std::string& Name() const override { return name; }
    void SetSdkKey(const std::string& key) override { sdkKey = key; }
    void SetTestDeviceIds(std::vector<std::string> ids) override { testDeviceIds = std::move(ids); }
    void OpenDebugger(std::function<void(bool ok)> done) override;
    void Initialize(std::function<void(bool ok)> done) override;
    [[nodiscard]] bool IsInitialized() const override { return initialized; }
    // Reads the stage without a check, so the network needs a non-null stage.
    [[nodiscard]] double Now() const override { return stage->Now(); }
    IFullScreenAd& Interstitial(const std::string& adUnitId) override;
    IFullScreenAd& Rewarded(const std::string& adUnitId) override;
    IFullScreenAd& AppOpen(const std::string& adUnitId) override;
    std::unique_ptr<IBannerAd> CreateBanner(const std::string& adUnitId) override;

    /// Runs pending initialisation answers (the stage ticks the units).
    void Tick();

private:
    IFullScreenAd& Unit(AdFormat format, const std::string& adUnitId);

    std::string name;
    std::shared_ptr<LocalAdStage> stage;
    bool initialized = false;
    std::string sdkKey;
    std::vector<std::string> testDeviceIds;
    std::vector<std::function<void(bool)>> pendingInit;
    std::vector<std::function<void(bool)>> pendingDebugger;
    // Held by pointer so that a unit keeps its address when the vector grows.
    std::vector<std::unique_ptr<LocalFullScreenAd>> units;
};

} // namespace figura::sdk
