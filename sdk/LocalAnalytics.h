#pragma once

#include "sdk/DeploymentSettings.h"
#include "sdk/IAnalytics.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace figura::sdk {

/// One event as the analytics stand-in received it.
struct SentEvent {
    long seq = 0;      ///< 1, 2, ... in arrival order
    double time = 0.0; ///< seconds since the stand-in started
    std::string name;
    std::vector<AnalyticsParam> params;
};

/// Analytics stand-in: ready `readyDelay` seconds after start-up (engine clock, via Tick); every event is
/// kept in memory and appended as one JSON line {"seq","time","name","params":{...}} to the log file.
class LocalAnalytics final : public IAnalytics {
public:
    /// `logPath` empty: memory only.
    LocalAnalytics(AnalyticsSettings settings, std::filesystem::path logPath);

    void CheckDependencies(std::function<void(DependencyStatus)> done) override;
    [[nodiscard]] bool IsReady() const override;
    void SetCollectionEnabled(bool enabled) override { collectionEnabled = enabled; }
    void LogEvent(const std::string& name, const std::vector<AnalyticsParam>& params = {}) override;

    void Tick(float dt);

    [[nodiscard]] const std::vector<SentEvent>& SentEvents() const { return sent; }
    [[nodiscard]] const std::filesystem::path& LogPath() const { return logPath; }
    /// Reads a JSON-lines log back; a bad line gives one log line and is skipped.
    static std::vector<SentEvent> ReadLog(const std::filesystem::path& path);

private:
    void Append(const SentEvent& e);

    AnalyticsSettings settings;
    std::filesystem::path logPath;
    double elapsed = 0.0;
    bool collectionEnabled = true;
    bool writeFailed = false;
    std::vector<std::function<void(DependencyStatus)>> waiting;
    std::vector<SentEvent> sent;
};

} // namespace figura::sdk
