#pragma once

#include "engine/net/HttpTextRequest.h"
#include "sdk/DeploymentSettings.h"
#include "sdk/IRemoteConfig.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace figura::sdk {

/// Remote configuration stand-in: a fetch returns the values of the settings file (or fails when
/// `fetchFails`), or, when the settings give a server address, the JSON object of texts that server
/// answers ({"key": "value", ...}, or the same under "values"). A 429 answer is a throttle until its
/// Retry-After. Keys are checked (letters, digits and "_", at most 64, at most 200 keys); values stay
/// texts for the caller to validate. Completions run from Tick, on the thread that ticks.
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
    /// Abandons a fetch in flight: its completion hears "canceled" and the fetch stays pending.
    void CancelFetch();
    /// A server's answer read as values; nullopt (one log line) when it is not a JSON object.
    [[nodiscard]] static std::optional<Values> ParseAnswer(std::string_view body);

private:
    static const std::string* Find(const Values& values, const std::string& key);
    void FinishFetch(bool ok, Values values, std::string error, std::function<void(TaskResult)> done);
    void PollServer();

    RemoteConfigSettings settings;
    Values defaults;
    Values fetched;
    Values active;
    FetchInfo info;
    double now = 0.0;
    int fetchCount = 0;
    std::vector<std::function<void()>> pending;
    std::unique_ptr<engine::HttpTextRequest> request;
    std::function<void(TaskResult)> requestDone;
};

} // namespace figura::sdk
