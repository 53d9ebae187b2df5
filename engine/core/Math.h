/*
 * Supplies 2D value types for positions, colours, boxes and affine transforms, all plain data with
 * no shared state. Transforms act on column vectors, so a product applies its right-hand factor
 * first and a parent's matrix goes to the left of its child's. Angles come in as degrees and are
 * converted just before the trigonometry.
 */
#pragma once

#include <cmath>
#include <numbers>

namespace figura::engine {

/// A 2D vector or point in world units (y up) unless a name says otherwise.
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;

    [[nodiscard]] float Length() const { return std::sqrt(x * x + y * y); }
    [[nodiscard]] constexpr float LengthSquared() const { return x * x + y * y; }
    [[nodiscard]] Vec2 Normalized() const {
        const float len = Length();
        // A length of 1e-6 or less gives the zero vector, which avoids dividing by zero, so
        // callers cannot assume unit length.
        return len > 1e-6f ? Vec2{x / len, y / len} : Vec2{};
    }
};

[[nodiscard]] constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
// Positive when b lies counter-clockwise of a: (1,0) and (0,1) give 1.
[[nodiscard]] constexpr float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
[[nodiscard]] inline float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
[[nodiscard]] constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
// t is not clamped: Lerp(2, 4, 1.5) gives 5.
[[nodiscard]] constexpr float Lerp(float a, float b, float t) { return a + (b - a) * t; }
// NaN fails both comparisons and comes back unchanged.
[[nodiscard]] constexpr float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
[[nodiscard]] inline bool IsFinite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

constexpr float DEG_TO_RAD = std::numbers::pi_v<float> / 180.0f;
constexpr float RAD_TO_DEG = 180.0f / std::numbers::pi_v<float>;

/// RGBA colour, each channel 0..1.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
    constexpr bool operator==(const Color&) const = default;
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
};

[[nodiscard]] constexpr Color Lerp(const Color& a, const Color& b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

/// 2D affine transform: [a c tx; b d ty].
struct Mat23 {
    // The defaults form the identity.
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    // Scales, then rotates, then translates: with t (5,0), 90 degrees and s (2,1), the point (1,0)
    // becomes (2,0), (0,2), then (5,2).
    [[nodiscard]] static Mat23 FromTRS(Vec2 t, float rotationDeg, Vec2 s) {
        const float r = rotationDeg * DEG_TO_RAD;
        const float cs = std::cos(r), sn = std::sin(r);
        return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
    }
    [[nodiscard]] constexpr Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Leaves out the translation, for directions and offsets rather than points.
    [[nodiscard]] constexpr Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    [[nodiscard]] constexpr Mat23 operator*(const Mat23& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    [[nodiscard]] Mat23 Inverse() const {
        const float det = a * d - b * c;
        // A near-singular matrix, such as one with a zero scale, yields the identity instead of
        // infinities, so no round trip holds there.
        if (std::fabs(det) < 1e-12f) return {};
        const float id = 1.0f / det;
        return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
    }
};

/// Axis-aligned box.
struct Rect {
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    // Edges count as inside on all four sides, so touching boxes share their border points; a
    // negative w or h contains nothing.
    [[nodiscard]] constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    [[nodiscard]] constexpr Vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

} // namespace figura::engine
