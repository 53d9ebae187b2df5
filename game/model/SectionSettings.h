#pragma once

#include <cstdint>
#include <string_view>

namespace figura {

/// Typed access to the global progress and the sound switches in the preference store. Holds no state:
/// every get reads the store and every set writes it (the store saves itself within a second).
/// Booleans are stored as 1/0 and read true only for 1. Level numbers read back are kept within
/// 1..TotalLevel (a stored value outside gives the nearest level and one log line). Main thread only.
class SectionSettings {
public:
    static constexpr int32_t TotalLevel = 70;

    static constexpr std::string_view SoundKey = "SoundKey";
    static constexpr std::string_view MusicKey = "MusicKey";
    static constexpr std::string_view BiggestPlayLevelKey = "BiggestPlayLevelKey";
    static constexpr std::string_view FirstOpenKey = "FirstOpenKey";
    static constexpr std::string_view WinAll = "WinAllKey";
    static constexpr std::string_view CurrentLevelkey = "CurrentLevelKey";
    static constexpr std::string_view TutorialKey = "TutorialKey";

    /// The last level has been won. Absent: false.
    [[nodiscard]] static bool IsWinAll();
    static bool SetIsWinAll(bool value);
    /// The game has never been opened. Absent: true.
    [[nodiscard]] static bool FirstOpen();
    static bool SetFirstOpen(bool value);
    /// Sound-effects switch. Absent: true.
    [[nodiscard]] static bool SoundEnable();
    static bool SetSoundEnable(bool value);
    /// Music switch. Absent: true.
    [[nodiscard]] static bool MusicEnable();
    static bool SetMusicEnable(bool value);
    /// The frontier level, 1..TotalLevel. Absent: 1.
    [[nodiscard]] static int32_t BiggestPlayLevel();
    static bool SetBiggestPlayLevel(int32_t value);
    /// The level Play and start-up open, 1..TotalLevel. Absent: BiggestPlayLevel().
    [[nodiscard]] static int32_t CurrentLevel();
    static bool SetCurrentLevel(int32_t value);
    /// Unused by the game. Absent: false.
    [[nodiscard]] static bool IsShowTutorial();
    static bool SetIsShowTutorial(bool value);
};

} // namespace figura
