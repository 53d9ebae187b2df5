#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace figura::engine {

/// Easing curves: map normalised time 0..1 to progress (0 at 0, 1 at 1; back and elastic overshoot).
enum class Ease : uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InBack,
    OutBack,
    InOutBack,
    OutBounce,
    OutElastic,
};

/// What a tween uses when nobody sets an ease. Sequences default to Linear instead.
constexpr Ease DEFAULT_EASE = Ease::OutQuad;

/// Progress of `ease` at normalised time t (clamped to 0..1).
[[nodiscard]] float EvaluateEase(Ease ease, float t);

/// "OutBack" and so on; null for an unknown name.
[[nodiscard]] std::optional<Ease> EaseFromName(std::string_view name);
[[nodiscard]] std::string_view EaseName(Ease ease);

} // namespace figura::engine
