#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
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

namespace ease_detail {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float BACK = 1.70158f; // the usual 10 % overshoot
constexpr float BACK_IN_OUT = BACK * 1.525f;

inline float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) return t -= 1.5f / d, n * t * t + 0.75f;
    if (t < 2.5f / d) return t -= 2.25f / d, n * t * t + 0.9375f;
    return t -= 2.625f / d, n * t * t + 0.984375f;
}

} // namespace ease_detail

/// Progress of `ease` at normalised time t (clamped to 0..1). Inline: every running tween calls it each frame.
[[nodiscard]] [[gnu::always_inline]] inline float EvaluateEase(Ease ease, float t) {
    using namespace ease_detail;
    if (!(t > 0.0f)) return 0.0f; // also NaN
    if (t >= 1.0f) return 1.0f;
    const float u = 1.0f - t;
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * PI * 0.5f);
    case Ease::OutSine: return std::sin(t * PI * 0.5f);
    case Ease::InOutSine: return -0.5f * (std::cos(PI * t) - 1.0f);
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.0f - u * u;
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * u * u;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1.0f - u * u * u;
    case Ease::InOutCubic: return t < 0.5f ? 4.0f * t * t * t : 1.0f - 4.0f * u * u * u;
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1.0f - u * u * u * u;
    case Ease::InOutQuart: return t < 0.5f ? 8.0f * t * t * t * t : 1.0f - 8.0f * u * u * u * u;
    case Ease::InBack: return (BACK + 1.0f) * t * t * t - BACK * t * t;
    case Ease::OutBack: return 1.0f + (BACK + 1.0f) * (-u) * u * u + BACK * u * u;
    case Ease::InOutBack: {
        const float s = BACK_IN_OUT;
        if (t < 0.5f) {
            const float x = 2.0f * t;
            return 0.5f * (x * x * ((s + 1.0f) * x - s));
        }
        const float x = 2.0f * t - 2.0f;
        return 0.5f * (x * x * ((s + 1.0f) * x + s) + 2.0f);
    }
    case Ease::OutBounce: return OutBounce(t);
    case Ease::OutElastic:
        return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * (2.0f * PI / 3.0f)) + 1.0f;
    }
    return t;
}

/// "OutBack" and so on; null for an unknown name.
[[nodiscard]] std::optional<Ease> EaseFromName(std::string_view name);
[[nodiscard]] std::string_view EaseName(Ease ease);

} // namespace figura::engine
