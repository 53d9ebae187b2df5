#pragma once

#include "sdk/AdTypes.h"
#include "sdk/IAnalytics.h"

#include <string>
#include <string_view>
#include <vector>

namespace figura {

/// Every analytics event the game sends, by name. The first three go through Bridge's queue; the
/// impression event is sent by the ad service directly.
class AnalyticsEvents {
public:
    static constexpr std::string_view LEVEL_LOADED_PREFIX = "LevelLoaded_";
    static constexpr std::string_view HINT_PREFIX = "Hint_";
    static constexpr std::string_view UNLOCK_LEVEL_BY_AD = "Unlock_Level_By_Ad";
    static constexpr std::string_view AD_IMPRESSION = "ad_impression";

    /// The level in decimal, with a leading "0" for 9 or less: 7 -> "07", 12 -> "12".
    [[nodiscard]] static std::string TwoDigitLevel(int level);
    /// "LevelLoaded_07".
    [[nodiscard]] static std::string LevelLoaded(int level);
    /// "Hint_07".
    [[nodiscard]] static std::string Hint(int level);
    /// The six parameters of the impression event, in their order.
    [[nodiscard]] static std::vector<sdk::AnalyticsParam> AdImpressionParams(const sdk::AdRevenue& revenue);
};

} // namespace figura
