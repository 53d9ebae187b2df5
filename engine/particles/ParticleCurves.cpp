/*
 * Reads particle ranges, bursts and curve keys from JSON and evaluates the curves at a given
 * point. Both public evaluators share one template and differ in key type, blend and the value for
 * an empty curve. The readers report problems through the LoadContext and return false, and they
 * write their target only once everything has been read.
 */
#include "engine/particles/ParticleCurves.h"

#include "engine/assets/LoadContext.h"

#include <algorithm>
#include <cmath>

namespace figura::engine {

namespace {

// Expects keys in ascending t, since the first key at or past t ends the search. Outside the keys
// the nearest end value holds. With keys (0, 1) and (0.5, 3), t = 0.25 is halfway and gives 2. Two
// keys at the same t make a step: exactly there the earlier one counts, just after it the later
// one.
template <class Key, class V, class L>
V Evaluate(const std::vector<Key>& keys, float t, V none, V Key::*value, L lerp) {
    if (keys.empty()) return none;
    if (!(t > keys.front().t)) return keys.front().*value; // also catches NaN
    for (size_t i = 1; i < keys.size(); ++i) {
        const Key& a = keys[i - 1];
        const Key& b = keys[i];
        if (t <= b.t) {
            const float span = b.t - a.t;
            return span > 0.0f ? lerp(a.*value, b.*value, (t - a.t) / span) : b.*value;
        }
    }
    return keys.back().*value;
}

bool ReadFinite(const Json& j, const char* key, float& out, LoadContext& ctx) {
    // A missing key is no error; out keeps the default its caller set.
    if (!j.contains(key)) return true;
    const Json& v = j.at(key);
    if (!v.is_number() || !std::isfinite(v.get<double>()))
        return ctx.Error(std::string("\"") + key + "\" is not a number"), false;
    out = v.get<float>();
    return true;
}

} // namespace

Color EvaluateColor(const std::vector<ColorKey>& keys, float t) {
    return Evaluate(keys, t, Color{}, &ColorKey::color,
                    [](const Color& a, const Color& b, float k) { return Lerp(a, b, k); });
}

float EvaluateFloat(const std::vector<FloatKey>& keys, float t) {
    // An empty curve evaluates to 1, not 0.
    return Evaluate(keys, t, 1.0f, &FloatKey::value, [](float a, float b, float k) { return Lerp(a, b, k); });
}

bool FieldCodec<FloatRange>::Read(const Json& j, FloatRange& v, LoadContext& ctx) {
    float lo = 0.0f, hi = 0.0f;
    if (j.is_number()) {
        lo = hi = j.get<float>();
    } else if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
        lo = j[0].get<float>();
        hi = j[1].get<float>();
    } else {
        return ctx.Error("expected a number or [min, max]"), false;
    }
    if (!std::isfinite(lo) || !std::isfinite(hi)) return ctx.Error("range is not finite"), false;
    // Order does not matter in the input: [5, 2] is stored as 2 to 5, and a single 3 as 3 to 3.
    v = {std::min(lo, hi), std::max(lo, hi)};
    return true;
}

bool FieldCodec<ParticleBurst>::Read(const Json& j, ParticleBurst& v, LoadContext& ctx) {
    if (!j.is_object()) return ctx.Error("expected {\"time\", \"count\"}"), false;
    ParticleBurst b;
    if (!ReadFinite(j, "time", b.time, ctx)) return false;
    if (j.contains("count")) {
        // The range is tested as long long, before the narrowing to int could change the value.
        if (!j["count"].is_number_integer() || j["count"].get<long long>() < 0 || j["count"].get<long long>() > 100000)
            return ctx.Error("\"count\" must be a whole number from 0 to 100000"), false;
        b.count = j["count"].get<int>();
    }
    v = b;
    return true;
}

bool FieldCodec<ColorKey>::Read(const Json& j, ColorKey& v, LoadContext& ctx) {
    if (!j.is_object()) return ctx.Error("expected {\"t\", \"color\"}"), false;
    // Filled apart from v, so a failure in either field leaves the caller's key unchanged.
    ColorKey k;
    if (!ReadFinite(j, "t", k.t, ctx)) return false;
    if (j.contains("color") && !FieldCodec<Color>::Read(j["color"], k.color, ctx)) return false;
    v = k;
    return true;
}

bool FieldCodec<FloatKey>::Read(const Json& j, FloatKey& v, LoadContext& ctx) {
    if (!j.is_object()) return ctx.Error("expected {\"t\", \"value\"}"), false;
    FloatKey k;
    if (!ReadFinite(j, "t", k.t, ctx) || !ReadFinite(j, "value", k.value, ctx)) return false;
    v = k;
    return true;
}

} // namespace figura::engine
