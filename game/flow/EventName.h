#pragma once

#include <string_view>

namespace figura {

/// Names for EventDispacher; each value equals its name.
struct EventName {
    static constexpr std::string_view OnTrapAttack = "OnTrapAttack";
    static constexpr std::string_view OnEnemyAttack = "OnEnemyAttack";
    static constexpr std::string_view OnTap = "OnTap";
    static constexpr std::string_view OnPassingHole = "OnPassingHole";
    static constexpr std::string_view OnMoveToHole = "OnMoveToHole";
    static constexpr std::string_view DoWin = "DoWin";
};

} // namespace figura
