#pragma once

#include "sdk/DeploymentSettings.h"
#include "sdk/IRemoteConfig.h"

#include <functional>
#include <string>
#include <vector>

namespace figura::sdk {

/// Remote configuration stand-in: a fetch returns the values of the settings file (or fails when
/// `fetchFails`). Completions run at the next Tick.
class LocalRemoteConfig final : public IRemoteConfig {
public:
    explicit LocalRemoteConfig(RemoteConfigSettings settings);

    void SetDefaults(Values defaults, std::function<void(TaskResult)> done) override;
    void Fetch(double cacheExpirationSeconds, std::function<void(TaskResult)> done) override;
    void Activate(std::function<void(bool)> done) override;
    [[nodiscard]] FetchInfo Info() const override { return info; }
    [[nodiscard]] std::vector<std::string> Keys() const override;
    [[nodiscard]] std::string GetString(const std::string& key) const override;

    void Tick(float dt);
    /// What the next fetch returns (driver and tests).
    void SetServerValues(Values values) { settings.values = std::move(values); }
    [[nodiscard]] int FetchCount() const { return fetchCount; }

private:
    static const std::string* Find(const Values& values, const std::string& key);

    RemoteConfigSettings settings;
    Values defaults;
    Values fetched;
    Values active;
    FetchInfo info;
    double now = 0.0;
    int fetchCount = 0;
    std::vector<std::function<void()>> pending;
};

} // namespace figura::sdk
