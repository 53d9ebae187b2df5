/*
 * Imitates an analytics service: it answers readiness checks after a delay, numbers events and
 * keeps them in memory, with an optional copy in a JSON-lines file. Time comes only from Tick,
 * which drives both the readiness delay and the event timestamps. LogEvent does not wait for
 * readiness. ReadLog turns such a file back into events without touching an instance.
 */
#include "sdk/LocalAnalytics.h"

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/SaveFile.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <utility>

namespace figura::sdk {

namespace Log = engine::Log;
using Json = nlohmann::ordered_json;

LocalAnalytics::LocalAnalytics(AnalyticsSettings s, std::filesystem::path path)
    : settings(std::move(s)), logPath(std::move(path)) {}

void LocalAnalytics::CheckDependencies(std::function<void(DependencyStatus)> done) {
    // Queued even when the delay has already passed, so the answer comes from a later Tick and not
    // from inside this call.
    waiting.push_back(std::move(done));
}

bool LocalAnalytics::IsReady() const { return settings.dependenciesAvailable && elapsed >= settings.readyDelay; }

void LocalAnalytics::Tick(float dt) {
    elapsed += dt;
    if (elapsed < settings.readyDelay || waiting.empty()) return;
    const DependencyStatus status =
        settings.dependenciesAvailable ? DependencyStatus::Available : DependencyStatus::UnavailableOther;
    // The list is emptied before the calls, so a callback that asks again joins a fresh list,
    // answered on a later Tick, and does not disturb this loop.
    auto work = std::exchange(waiting, {});
    for (auto& done : work)
        if (done) done(status);
}

void LocalAnalytics::LogEvent(const std::string& name, const std::vector<AnalyticsParam>& params) {
    if (!collectionEnabled) return;
    // Events dropped while collection is off take no number, so the sequence has no gaps.
    SentEvent e{static_cast<long>(sent.size()) + 1, elapsed, name, params};
    Append(e);
    sent.push_back(std::move(e));
}

void LocalAnalytics::Append(const SentEvent& e) {
    // After one failed write the file is not tried again; events still go into memory.
    if (logPath.empty() || writeFailed) return;
    Json params = Json::object();
    // The visitor hands over the value in its own type, so numbers stay JSON numbers and text
    // stays strings.
    for (const AnalyticsParam& p : e.params) std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    const Json line = {{"seq", e.seq}, {"time", e.time}, {"name", e.name}, {"params", params}};
    std::error_code ec;
    // The error code only stops an exception; if the directory is missing, the open below fails
    // and is reported there.
    if (logPath.has_parent_path()) std::filesystem::create_directories(logPath.parent_path(), ec);
    const engine::FilePtr out = engine::OpenForAppend(logPath);
    const std::string text = line.dump() + '\n';
    // Flushing here brings out write errors that buffering would otherwise hide until the file is
    // closed.
    if (!out || std::fwrite(text.data(), 1, text.size(), out.get()) != text.size() || std::fflush(out.get()) != 0) {
        writeFailed = true; // one line, not one per event
        Log::Warn("analytics log \"{}\" cannot be written; events kept in memory only", logPath.string());
    }
}

// A file that cannot be opened gives an empty list, because the first getline fails.
std::vector<SentEvent> LocalAnalytics::ReadLog(const std::filesystem::path& path) {
    std::vector<SentEvent> out;
    std::ifstream in(path, std::ios::binary);
    std::string text;
    int lineNo = 0;
    while (std::getline(in, text)) {
        // Counted before blank lines are skipped, so the warning gives the real position in the
        // file.
        ++lineNo;
        if (text.empty()) continue;
        const Json j = engine::ParseJson<Json>(text);
        if (j.is_discarded() || !j.is_object() || !j.contains("name") || !j["name"].is_string()) {
            Log::Warn("analytics log \"{}\" line {}: not an event; skipped", path.string(), lineNo);
            continue;
        }
        SentEvent e;
        e.seq = j.value("seq", 0L);
        e.time = j.value("time", 0.0);
        e.name = j["name"].get<std::string>();
        if (j.contains("params") && j["params"].is_object())
            for (const auto& [k, v] : j["params"].items()) {
                // Numbers return as double, so a 3 is read as 3.0; values that are neither numbers
                // nor strings are dropped.
                if (v.is_number()) e.params.push_back({k, v.get<double>()});
                else if (v.is_string()) e.params.push_back({k, v.get<std::string>()});
            }
        out.push_back(std::move(e));
    }
    return out;
}

} // namespace figura::sdk
