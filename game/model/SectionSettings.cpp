#include "game/model/SectionSettings.h"

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "game/model/PrefsX.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <string>

namespace figura {

namespace {

bool ReadBool(std::string_view key, int32_t def) { return PrefsX::GetInt(key, def) == 1; }

// A stale or hand-edited store must not open a level that does not exist; the stored value is left as it
// is and the next write of the property replaces it.
int32_t ReadLevel(std::string_view key, int32_t def) {
    const int32_t stored = PrefsX::GetInt(key, def);
    const int32_t level = std::clamp(stored, int32_t{1}, SectionSettings::TotalLevel);
    // read many times a second: one line per store, key and bad value says it all
    static std::set<std::string> warned;
    const engine::PrefsStore* store = engine::PrefsStore::Active();
    const std::string what = fmt::format("{}\n{}\n{}", store ? store->Folder().string() : "", key, stored);
    if (level != stored && warned.insert(what).second)
        engine::Log::Warn("stored \"{}\" = {} is not a level 1..{}; using level {}", key, stored,
                          SectionSettings::TotalLevel, level);
    return level;
}

} // namespace

bool SectionSettings::IsWinAll() { return ReadBool(WinAll, 0); }
bool SectionSettings::SetIsWinAll(bool value) { return PrefsX::SetBool(WinAll, value); }

bool SectionSettings::FirstOpen() { return ReadBool(FirstOpenKey, 1); }
bool SectionSettings::SetFirstOpen(bool value) { return PrefsX::SetBool(FirstOpenKey, value); }

bool SectionSettings::SoundEnable() { return ReadBool(SoundKey, 1); }
bool SectionSettings::SetSoundEnable(bool value) { return PrefsX::SetBool(SoundKey, value); }

bool SectionSettings::MusicEnable() { return ReadBool(MusicKey, 1); }
bool SectionSettings::SetMusicEnable(bool value) { return PrefsX::SetBool(MusicKey, value); }

int32_t SectionSettings::BiggestPlayLevel() { return ReadLevel(BiggestPlayLevelKey, 1); }
bool SectionSettings::SetBiggestPlayLevel(int32_t value) { return PrefsX::SetInt(BiggestPlayLevelKey, value); }

int32_t SectionSettings::CurrentLevel() { return ReadLevel(CurrentLevelkey, BiggestPlayLevel()); }
bool SectionSettings::SetCurrentLevel(int32_t value) { return PrefsX::SetInt(CurrentLevelkey, value); }

bool SectionSettings::IsShowTutorial() { return ReadBool(TutorialKey, 0); }
bool SectionSettings::SetIsShowTutorial(bool value) { return PrefsX::SetBool(TutorialKey, value); }

} // namespace figura
