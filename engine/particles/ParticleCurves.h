#pragma once

#include "engine/assets/FieldCodec.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"

#include <vector>

namespace figura::engine {

/// A value drawn uniformly from [min, max] for each particle. Written as a number or [min, max].
struct FloatRange {
    float min = 0.0f;
    float max = 0.0f;
    [[nodiscard]] float Draw(Random& random) const { return random.Range(min, max); }
};

/// `count` particles at `time` seconds into each cycle.
struct ParticleBurst {
    float time = 0.0f;
    int count = 10;
};

/// A colour at a point of a particle's life (t = 0 born, 1 dying).
struct ColorKey {
    float t = 0.0f;
    Color color{};
};

/// A factor at a point of a particle's life.
struct FloatKey {
    float t = 0.0f;
    float value = 1.0f;
};

/// Piecewise-linear curves over keys sorted by t; no keys is white / 1, and the ends hold.
[[nodiscard]] Color EvaluateColor(const std::vector<ColorKey>& keys, float t);
[[nodiscard]] float EvaluateFloat(const std::vector<FloatKey>& keys, float t);

template <> struct FieldCodec<FloatRange> {
    static bool Read(const Json& j, FloatRange& v, LoadContext& ctx);
    static Json Write(const FloatRange& v) { return Json::array({v.min, v.max}); }
};
/// {"time": 0, "count": 30}
template <> struct FieldCodec<ParticleBurst> {
    static bool Read(const Json& j, ParticleBurst& v, LoadContext& ctx);
    static Json Write(const ParticleBurst& v) { return {{"time", v.time}, {"count", v.count}}; }
};
/// {"t": 0.5, "color": [r, g, b, a]}
template <> struct FieldCodec<ColorKey> {
    static bool Read(const Json& j, ColorKey& v, LoadContext& ctx);
    static Json Write(const ColorKey& v) { return {{"t", v.t}, {"color", FieldCodec<Color>::Write(v.color)}}; }
};
/// {"t": 0.5, "value": 2}
template <> struct FieldCodec<FloatKey> {
    static bool Read(const Json& j, FloatKey& v, LoadContext& ctx);
    static Json Write(const FloatKey& v) { return {{"t", v.t}, {"value", v.value}}; }
};

} // namespace figura::engine
