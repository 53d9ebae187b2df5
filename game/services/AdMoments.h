#pragma once

namespace figura {

/// The game moments that ask Bridge for an advertisement.
enum class AdMoment {
    LevelChosenInList,       ///< interstitial, always
    LevelActionFadeComplete, ///< interstitial, always
    WinSequence,             ///< interstitial, current level > 3
    LoseSequence,            ///< interstitial, current level > 3
    PopupNextOrReplay,       ///< interstitial, current level > 2 (next/replay on the win popup, replay on lose)
    InLevelSelectButton,     ///< interstitial, current level > 2
    LockedLevelTapped,       ///< rewarded
    HintButton,              ///< rewarded
    SkipLevelButton,         ///< rewarded
    LoseSkipButton,          ///< rewarded
    LockedSkinSlot,          ///< rewarded
    RandomSkinButton,        ///< rewarded
    LevelActionButton,       ///< rewarded
    InLevelScreenOpens,      ///< in-level banner shown
    InLevelScreenCloses,     ///< menu banner shown
};

enum class AdKind { Interstitial, Rewarded, InLevelBanner, MenuBanner };

class AdMoments {
public:
    [[nodiscard]] static constexpr AdKind KindOf(AdMoment m) {
        switch (m) {
        case AdMoment::LevelChosenInList:
        case AdMoment::LevelActionFadeComplete:
        case AdMoment::WinSequence:
        case AdMoment::LoseSequence:
        case AdMoment::PopupNextOrReplay:
        case AdMoment::InLevelSelectButton: return AdKind::Interstitial;
        case AdMoment::InLevelScreenOpens: return AdKind::InLevelBanner;
        case AdMoment::InLevelScreenCloses: return AdKind::MenuBanner;
        default: return AdKind::Rewarded;
        }
    }
    /// Whether an interstitial moment asks for one at this current level number (the callers' thresholds).
    [[nodiscard]] static constexpr bool InterstitialWanted(AdMoment m, int currentLevel) {
        switch (m) {
        case AdMoment::WinSequence:
        case AdMoment::LoseSequence: return currentLevel > 3;
        case AdMoment::PopupNextOrReplay:
        case AdMoment::InLevelSelectButton: return currentLevel > 2;
        default: return KindOf(m) == AdKind::Interstitial;
        }
    }
};

} // namespace figura
