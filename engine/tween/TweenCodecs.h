/*
 * Converts a tween's ease, loop type and animation type between configuration values and enums,
 * always writing the name. The two small enums share ReadNamed and a name table each, while Ease
 * goes through EaseFromName and EaseName. A failed read reports to the LoadContext, returns false
 * and leaves the destination value as it was.
 */
#pragma once

// Configured tween settings read as names ("OutBack", "Yoyo", "LocalMove") or as their numbers.

#include "engine/assets/FieldCodec.h"
#include "engine/tween/Ease.h"
#include "engine/tween/LoopType.h"
#include "engine/tween/TweenAnimation.h"

#include <array>
#include <string_view>

namespace figura::engine {

namespace tween_detail {

// An entry's place in names is its enum value, so a table must keep the enum's order: both "Yoyo"
// and 1 read as LoopType value 1.
template <class E, size_t N>
bool ReadNamed(const Json& j, E& v, LoadContext& ctx, const std::array<std::string_view, N>& names) {
    if (j.is_number_integer()) {
        const long long n = j.get<long long>();
        // Tested before the cast: with N = 6, 0 to 5 pass while -1 and 6 are refused.
        if (n < 0 || n >= static_cast<long long>(N)) return ctx.Error("number out of range"), false;
        v = static_cast<E>(n);
        return true;
    }
    if (!j.is_string()) return ctx.Error("expected a name"), false;
    const std::string s = j.get<std::string>();
    for (size_t i = 0; i < N; ++i)
        if (names[i] == s) {
            v = static_cast<E>(i);
            return true;
        }
    return ctx.Error("unknown name \"" + s + "\""), false;
}

inline constexpr std::array<std::string_view, 2> LOOP_TYPE_NAMES = {"Restart", "Yoyo"};
// Must match the order and length of TweenAnimationType, because Write indexes it with the enum
// value unchecked.
inline constexpr std::array<std::string_view, 6> ANIMATION_TYPE_NAMES = {"Move",   "LocalMove",   "Scale",
                                                                         "Rotate", "LocalRotate", "Fade"};

} // namespace tween_detail

template <> struct FieldCodec<Ease> {
    static bool Read(const Json& j, Ease& v, LoadContext& ctx) {
        if (j.is_string()) {
            if (auto e = EaseFromName(j.get<std::string>())) {
                v = *e;
                return true;
            }
            return ctx.Error("unknown ease \"" + j.get<std::string>() + "\""), false;
        }
        // Numbers are bounded by OutElastic, so an ease valued above it would load by name only.
        if (j.is_number_integer() && j.get<long long>() >= 0 &&
            j.get<long long>() <= static_cast<long long>(Ease::OutElastic)) {
            v = static_cast<Ease>(j.get<long long>());
            return true;
        }
        return ctx.Error("expected an ease name"), false;
    }
    static Json Write(Ease v) { return std::string(EaseName(v)); }
};

template <> struct FieldCodec<LoopType> {
    static bool Read(const Json& j, LoopType& v, LoadContext& ctx) {
        return tween_detail::ReadNamed(j, v, ctx, tween_detail::LOOP_TYPE_NAMES);
    }
    static Json Write(LoopType v) { return std::string(tween_detail::LOOP_TYPE_NAMES[static_cast<size_t>(v)]); }
};

template <> struct FieldCodec<TweenAnimationType> {
    static bool Read(const Json& j, TweenAnimationType& v, LoadContext& ctx) {
        return tween_detail::ReadNamed(j, v, ctx, tween_detail::ANIMATION_TYPE_NAMES);
    }
    static Json Write(TweenAnimationType v) {
        return std::string(tween_detail::ANIMATION_TYPE_NAMES[static_cast<size_t>(v)]);
    }
};

} // namespace figura::engine
