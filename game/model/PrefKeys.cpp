/*
 * Builds the preference keys that contain a number or name; changing a format would leave values
 * saved under the old key unread.
 */
#include "game/model/PrefKeys.h"

#include <fmt/format.h>

namespace figura {

std::string PrefKeys::LevelLaunched(int32_t n) { return fmt::format("LevelLaunched_{}", n); }
// Level 7 gives "Level_7_WinStatus".
std::string PrefKeys::LevelWinStatus(int32_t n) { return fmt::format("Level_{}_WinStatus", n); }
std::string PrefKeys::LevelUnlockedByAds(int32_t n) { return fmt::format("Level_{}_UnlockedByAds", n); }
std::string PrefKeys::LevelButtonClicked(int32_t n) { return fmt::format("Level_{}_ButtonClicked", n); }
std::string PrefKeys::LevelVisited(int32_t n) { return fmt::format("LevelVisited_{}", n); }
std::string PrefKeys::CrossAdsInfo(int32_t i) { return fmt::format("CROSS_ADS_INFO{}", i); }
// The name is used unchanged: "none" would give the same text as SkinNone.
std::string PrefKeys::Skin(std::string_view pictureName) { return fmt::format("skin-{}", pictureName); }

} // namespace figura
