#include "sdk/LocalRemoteConfig.h"

#include "engine/core/Log.h"

#include <utility>

namespace figura::sdk {

namespace Log = engine::Log;

LocalRemoteConfig::LocalRemoteConfig(RemoteConfigSettings s) : settings(std::move(s)) {
    if (!settings.url.empty())
        Log::Info("local remote configuration: a server address is set but not used; values come from settings");
}

void LocalRemoteConfig::SetDefaults(Values d, std::function<void(TaskResult)> done) {
    defaults = std::move(d);
    pending.push_back([done = std::move(done)] {
        if (done) done(TaskResult{});
    });
}

void LocalRemoteConfig::Fetch(double cacheExpirationSeconds, std::function<void(TaskResult)> done) {
    (void)cacheExpirationSeconds;
    ++fetchCount;
    info.lastFetchStatus = FetchInfo::Status::Pending;
    pending.push_back([this, done = std::move(done)] {
        TaskResult result;
        if (settings.fetchFails) {
            info.lastFetchStatus = FetchInfo::Status::Failure;
            info.failureReason = FetchInfo::FailureReason::Error;
            result.status = TaskResult::Status::Faulted;
            result.errors.push_back("local remote configuration: fetch set to fail");
        } else {
            fetched = settings.values;
            info.lastFetchStatus = FetchInfo::Status::Success;
            info.failureReason = FetchInfo::FailureReason::None;
            info.fetchTime = now;
        }
        if (done) done(result);
    });
}

void LocalRemoteConfig::Activate(std::function<void(bool)> done) {
    pending.push_back([this, done = std::move(done)] {
        const bool changed = active != fetched;
        active = fetched;
        if (done) done(changed);
    });
}

const std::string* LocalRemoteConfig::Find(const Values& values, const std::string& key) {
    for (const auto& [k, v] : values)
        if (k == key) return &v;
    return nullptr;
}

std::vector<std::string> LocalRemoteConfig::Keys() const {
    std::vector<std::string> keys;
    for (const auto& [k, v] : defaults) keys.push_back(k);
    for (const auto& [k, v] : active)
        if (!Find(defaults, k)) keys.push_back(k);
    return keys;
}

std::string LocalRemoteConfig::GetString(const std::string& key) const {
    if (const std::string* v = Find(active, key)) return *v;
    if (const std::string* v = Find(defaults, key)) return *v;
    return {};
}

void LocalRemoteConfig::Tick(float dt) {
    now += dt;
    auto work = std::exchange(pending, {});
    for (auto& f : work) f();
}

} // namespace figura::sdk
