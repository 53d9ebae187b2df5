#pragma once

#include <cstdint>

namespace figura {

/// What the store remembers of one level, by level number: won as an advertisement-unlocked level, launched
/// before, unlocked by an advertisement, its special spot paid for, its advertisement variant visited.
/// Reads and writes go through PrefsX; without a store reads give the absent value.
class LevelRecord {
public:
    [[nodiscard]] static bool Won(int32_t level);
    static bool SetWon(int32_t level);
    [[nodiscard]] static bool Launched(int32_t level);
    static bool SetLaunched(int32_t level);
    [[nodiscard]] static bool UnlockedByAds(int32_t level);
    static bool SetUnlockedByAds(int32_t level);
    /// The special spot was paid for: its key holds any value but the absent marker.
    [[nodiscard]] static bool SpotPaid(int32_t level);
    static bool SetSpotPaid(int32_t level);
    /// The advertisement variant was started before: its key exists.
    [[nodiscard]] static bool Visited(int32_t level);
    static bool SetVisited(int32_t level);
};

} // namespace figura
