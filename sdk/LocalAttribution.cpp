/*
 * Keeps attribution calls in memory, as a count, a list of revenue records and the latest push
 * token, and writes a log line for each.
 */
#include "sdk/LocalAttribution.h"

#include "engine/core/Log.h"
#include "sdk/LogText.h"

namespace figura::sdk {

namespace Log = engine::Log;

void LocalAttribution::TrackEvent(const std::string& eventToken) {
    ++trackedEvents;
    Log::Info("local attribution: event tracked (token of {} characters)", eventToken.size());
}

void LocalAttribution::TrackAdRevenue(const AdRevenueRecord& r) {
    // The record is stored unchanged; LogSafe is applied only to the text that goes into the log.
    revenues.push_back(r);
    Log::Info("local attribution: ad revenue {} {} from \"{}\", network \"{}\"", r.revenue, LogSafe(r.currency, 8),
              LogSafe(r.source, 40), LogSafe(r.network, 40));
}

void LocalAttribution::SetPushToken(const std::string& token) {
    pushToken = token;
    Log::Info("local attribution: push token set ({} characters)", token.size());
}

} // namespace figura::sdk
