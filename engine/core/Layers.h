#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace figura::engine {

/// The project's layer names. Layer 8 is where draggable characters live; interface elements that count as
/// "under the pointer" for the drag input sit on "DontDraw".
struct Layers {
    static constexpr int DEFAULT = 0;
    static constexpr int IGNORE_RAYCAST = 2;
    static constexpr int UI = 5;
    static constexpr int DONT_DRAW = 6;
    static constexpr int NO_TAP = 7;
    static constexpr int DRAGGABLE = 8;

    static constexpr std::array<std::pair<std::string_view, int>, 8> NAMES{{
        {"Default", 0},
        {"TransparentFX", 1},
        {"Ignore Raycast", 2},
        {"Water", 4},
        {"UI", 5},
        {"DontDraw", 6},
        {"NoTap", 7},
        {"Draggable", 8},
    }};

    [[nodiscard]] static constexpr std::optional<int> FromName(std::string_view name) {
        for (const auto& [n, i] : NAMES)
            if (n == name) return i;
        return std::nullopt;
    }
    [[nodiscard]] static constexpr uint32_t Mask(int layer) { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }
    static constexpr uint32_t ALL = 0xffffffffu;
};

} // namespace figura::engine
