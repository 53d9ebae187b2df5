#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace figura {

/// The exact texts of the preference keys owned by single features (per level, per skin, rating,
/// cross-promotion). Level numbers and indices are plain decimal without leading zeros. The global
/// progress keys live in SectionSettings.
class PrefKeys {
public:
    static constexpr std::string_view LatestUnlockedLevelByAds = "LatestUnlockedLevelByAds";
    static constexpr std::string_view LastUnlockedSkin = "LastUnlockedSkin";
    static constexpr std::string_view LastUnlockTime = "LastUnlockTime";
    static constexpr std::string_view IsGoodRateGiven = "IsGoodRateGiven";
    static constexpr std::string_view NoGoodRateCount = "NoGoodRateCount";
    static constexpr std::string_view HasRateKey = "HasRateKey";
    static constexpr std::string_view RateLevelKey = "RateLevelKey";
    static constexpr std::string_view CrossAdsTotal = "CROSS_ADS_TOTAL";
    /// The skin worn when none was chosen; also stored in LastUnlockedSkin.
    static constexpr std::string_view SkinNone = "skin-none";
    /// What an absent ButtonClicked key reads as: the special spot is not paid for yet.
    static constexpr int32_t BUTTON_NOT_CLICKED = -1;

    /// "LevelLaunched_" + n: level n has been launched before (1 once set, absent 0).
    [[nodiscard]] static std::string LevelLaunched(int32_t n);
    /// "Level_" + n + "_WinStatus": won while played as an advertisement-unlocked level.
    [[nodiscard]] static std::string LevelWinStatus(int32_t n);
    /// "Level_" + n + "_UnlockedByAds": unlocked beyond the frontier by a rewarded advertisement.
    [[nodiscard]] static std::string LevelUnlockedByAds(int32_t n);
    /// "Level_" + n + "_ButtonClicked": the special spot was paid for (absent reads BUTTON_NOT_CLICKED).
    [[nodiscard]] static std::string LevelButtonClicked(int32_t n);
    /// "LevelVisited_" + n: the advertisement variant has been started before.
    [[nodiscard]] static std::string LevelVisited(int32_t n);
    /// "CROSS_ADS_INFO" + i, no separator: cached cross-promotion record i (from 0).
    [[nodiscard]] static std::string CrossAdsInfo(int32_t i);
    /// "skin-" + the skin picture's name: the skin's unlock key and its name everywhere else.
    [[nodiscard]] static std::string Skin(std::string_view pictureName);
};

} // namespace figura
