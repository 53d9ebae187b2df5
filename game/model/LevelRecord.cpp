/*
 * Keeps per-level flags as integers in PrefsX under keys built by PrefKeys; the setters write 1
 * and return what PrefsX::SetInt reports.
 */
#include "game/model/LevelRecord.h"

#include "game/model/PrefKeys.h"
#include "game/model/PrefsX.h"

namespace figura {

// Only a stored 1 counts as won; an absent key reads as 0.
bool LevelRecord::Won(int32_t level) { return PrefsX::GetInt(PrefKeys::LevelWinStatus(level), 0) == 1; }
bool LevelRecord::SetWon(int32_t level) { return PrefsX::SetInt(PrefKeys::LevelWinStatus(level), 1); }
bool LevelRecord::Launched(int32_t level) { return PrefsX::GetInt(PrefKeys::LevelLaunched(level), 0) == 1; }
bool LevelRecord::SetLaunched(int32_t level) { return PrefsX::SetInt(PrefKeys::LevelLaunched(level), 1); }
bool LevelRecord::UnlockedByAds(int32_t level) { return PrefsX::GetInt(PrefKeys::LevelUnlockedByAds(level), 0) == 1; }
bool LevelRecord::SetUnlockedByAds(int32_t level) { return PrefsX::SetInt(PrefKeys::LevelUnlockedByAds(level), 1); }
// Looser than the tests for 1 above: a stored 0 also counts as paid, and only -1 or an absent key
// does not.
bool LevelRecord::SpotPaid(int32_t level) {
    return PrefsX::GetInt(PrefKeys::LevelButtonClicked(level), PrefKeys::BUTTON_NOT_CLICKED) !=
           PrefKeys::BUTTON_NOT_CLICKED;
}
bool LevelRecord::SetSpotPaid(int32_t level) { return PrefsX::SetInt(PrefKeys::LevelButtonClicked(level), 1); }
// Only the key's presence matters, so even a stored 0 would count as visited.
bool LevelRecord::Visited(int32_t level) { return PrefsX::HasKey(PrefKeys::LevelVisited(level)); }
bool LevelRecord::SetVisited(int32_t level) { return PrefsX::SetInt(PrefKeys::LevelVisited(level), 1); }

} // namespace figura
