/*
 * Moves configuration values through separate sets: a fetch fills fetched, Activate copies that to
 * active, and reads look in active before defaults. A fetch uses either a server request, which
 * PollServer checks, or a queued answer from the settings. Apart from a throttle or a cancel, both
 * end in FinishFetch, which records the status before calling back. Tick advances the clock, polls
 * the server and then runs the queue, so an activation already queued sees an answer that arrived
 * in that Tick.
 */
#include "sdk/LocalRemoteConfig.h"

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "sdk/LogText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

namespace figura::sdk {

namespace Log = engine::Log;

namespace {

bool IsKeyName(const std::string& key) {
    if (key.empty() || key.size() > 64) return false;
    for (char c : key)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

} // namespace

LocalRemoteConfig::LocalRemoteConfig(RemoteConfigSettings s) : settings(std::move(s)) {}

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
    if (!settings.url.empty() && !settings.fetchFails) {
        if (request) {
            // one fetch at a time, as the SDK does; the later caller hears the same answer
            auto earlier = std::move(requestDone);
            requestDone = [earlier = std::move(earlier), done = std::move(done)](TaskResult r) {
                if (earlier) earlier(r);
                if (done) done(r);
            };
            return;
        }
        requestDone = std::move(done);
        engine::HttpTextOptions options;
        options.totalTimeoutSeconds = settings.timeoutSeconds;
        // A total of 3 s also limits connecting to 3 s; a total of 30 s leaves it at 5 s.
        options.connectTimeoutSeconds = std::min(5, settings.timeoutSeconds);
        request = engine::HttpTextRequest::Start(settings.url, options);
        // Without a request PollServer has nothing to finish, so the refusal is queued and still
        // reaches the caller from Tick.
        if (!request)
            pending.push_back(
                [this] { FinishFetch(false, {}, "server address refused", std::exchange(requestDone, {})); });
        return;
    }
    // fetchFails and the values are read when this runs, so a SetServerValues call before the next
    // Tick still counts.
    pending.push_back([this, done = std::move(done)]() mutable {
        if (settings.fetchFails)
            FinishFetch(false, {}, "local remote configuration: fetch set to fail", std::move(done));
        else FinishFetch(true, settings.values, {}, std::move(done));
    });
}

void LocalRemoteConfig::CancelFetch() {
    if (!request) return;
    // Only a server fetch can be cancelled. The request is dropped before done runs, which happens
    // inside this call, so the callback may start a new fetch.
    request.reset();
    if (auto done = std::exchange(requestDone, {})) done(TaskResult{TaskResult::Status::Canceled, {}});
}

void LocalRemoteConfig::FinishFetch(bool ok, Values values, std::string error, std::function<void(TaskResult)> done) {
    TaskResult result;
    if (ok) {
        fetched = std::move(values);
        info.lastFetchStatus = FetchInfo::Status::Success;
        info.failureReason = FetchInfo::FailureReason::None;
        info.fetchTime = now;
    } else {
        // A failure leaves fetched and fetchTime as they were, so the last good values can still
        // be activated.
        info.lastFetchStatus = FetchInfo::Status::Failure;
        info.failureReason = FetchInfo::FailureReason::Error;
        result.status = TaskResult::Status::Faulted;
        result.errors.push_back(std::move(error));
    }
    if (done) done(result);
}

void LocalRemoteConfig::PollServer() {
    if (!request || !request->Done()) return;
    engine::HttpTextResult r = request->TakeResult();
    // Cleared before any completion runs: a Fetch made from one would otherwise attach itself to
    // this finished request instead of starting its own.
    request.reset();
    if (r.status == 429) {
        // the server asks us to come back later: a throttle, as the real service reports it
        constexpr double DEFAULT_THROTTLE_SECONDS = 60.0;
        info.lastFetchStatus = FetchInfo::Status::Failure;
        info.failureReason = FetchInfo::FailureReason::Throttled;
        // At clock time 100, a retry delay of 30 gives 130, and a negative one, which selects the
        // default, gives 160.
        info.throttledEndTime =
            now + (r.retryAfterSeconds >= 0 ? static_cast<double>(r.retryAfterSeconds) : DEFAULT_THROTTLE_SECONDS);
        if (auto done = std::exchange(requestDone, {}))
            done(TaskResult{TaskResult::Status::Faulted, {"fetch throttled by the server"}});
        return;
    }
    if (!r.ok) {
        Log::Warn("remote configuration server: {}", LogSafe(r.error));
        FinishFetch(false, {}, "server fetch failed", std::exchange(requestDone, {}));
        return;
    }
    std::optional<Values> values = ParseAnswer(r.body);
    if (!values) {
        FinishFetch(false, {}, "bad answer", std::exchange(requestDone, {}));
        return;
    }
    FinishFetch(true, std::move(*values), {}, std::exchange(requestDone, {}));
}

std::optional<LocalRemoteConfig::Values> LocalRemoteConfig::ParseAnswer(std::string_view body) {
    const auto j = engine::ParseJson<nlohmann::ordered_json>(body);
    const auto* obj = &j;
    // An object under "values" wins. If "values" is a text instead, the answer is read flat and it
    // counts as an ordinary key.
    if (!j.is_discarded() && j.is_object() && j.contains("values") && j["values"].is_object()) obj = &j["values"];
    if (j.is_discarded() || !obj->is_object()) {
        Log::Warn("remote configuration server: the answer is not a JSON object; nothing fetched");
        return std::nullopt;
    }
    constexpr size_t MAX_KEYS = 200;
    Values values;
    for (const auto& [k, v] : obj->items()) {
        // Skipped only in the flat form; inside "values" it is a key like the others.
        if (k == "version" && obj == &j) continue;
        if (!IsKeyName(k)) {
            Log::Warn("remote configuration server: key \"{}\" is not a plain name; skipped", LogSafe(k, 64));
            continue;
        }
        // Counts accepted entries, so skipped keys don't use up the limit.
        if (values.size() == MAX_KEYS) {
            Log::Warn("remote configuration server: more than {} keys; the rest skipped", MAX_KEYS);
            break;
        }
        if (!v.is_string()) {
            Log::Warn("remote configuration server: value of \"{}\" is not a text; skipped", LogSafe(k, 64));
            continue;
        }
        values.emplace_back(k, v.get<std::string>());
    }
    return values;
}

void LocalRemoteConfig::Activate(std::function<void(bool)> done) {
    pending.push_back([this, done = std::move(done)] {
        // fetched is copied, not moved, so activating again with nothing new reports false.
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
    // Keys known to the defaults are already listed, so a key in both sets appears once.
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
    // The clock is the sum of ticks since construction, not wall time; fetchTime and
    // throttledEndTime are measured on it.
    now += dt;
    PollServer();
    auto work = std::exchange(pending, {});
    for (auto& f : work) f();
}

} // namespace figura::sdk
