/*
 * Builds event names and the parameters of the impression event from the values passed in, keeping
 * no state. The level and hint names share one number format.
 */
#include "game/services/AnalyticsEvents.h"

#include <fmt/format.h>

namespace figura {

// Two digits are a minimum width: level 100 stays "100".
std::string AnalyticsEvents::TwoDigitLevel(int level) { return fmt::format("{:02d}", level); }

std::string AnalyticsEvents::LevelLoaded(int level) { return std::string(LEVEL_LOADED_PREFIX) + TwoDigitLevel(level); }

std::string AnalyticsEvents::Hint(int level) { return std::string(HINT_PREFIX) + TwoDigitLevel(level); }

std::vector<sdk::AnalyticsParam> AnalyticsEvents::AdImpressionParams(const sdk::AdRevenue& r) {
    return {
        {"ad_platform", std::string("AppLovin")},
        {"ad_source", r.networkName},
        {"ad_unit_name", r.adUnitId},
        {"ad_format", r.format},
        {"value", r.revenue},
        {"currency", std::string("USD")},
    };
}

} // namespace figura
