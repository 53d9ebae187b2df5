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
/// answers ({"key": "value", ...}, or the same under "values"). Completions run from Tick.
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
