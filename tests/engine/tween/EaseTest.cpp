/*
 * Compares EvaluateEase with closed forms worked out in double precision. One table, CASES, pairs
 * each curve with its formula and feeds the three tests: curve values at four points, clamping
 * outside 0 to 1 and on NaN, and the trip from a value to its name and back. The tests loop over
 * that table alone, so a new curve goes unchecked until it gets a row here.
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace figura::engine {
namespace {

constexpr double PI = std::numbers::pi;
constexpr double S = 1.70158; // back overshoot

struct Case {
    Ease ease;
    double (*closed)(double);
};

// The closed forms, written independently of the implementation.
const Case CASES[] = {
    {Ease::Linear, [](double t) { return t; }},
    {Ease::InSine, [](double t) { return 1 - std::cos(t * PI / 2); }},
    {Ease::OutSine, [](double t) { return std::sin(t * PI / 2); }},
    {Ease::InOutSine, [](double t) { return (1 - std::cos(PI * t)) / 2; }},
    {Ease::InQuad, [](double t) { return t * t; }},
    {Ease::OutQuad, [](double t) { return t * (2 - t); }},
    {Ease::InOutQuad, [](double t) { return t < 0.5 ? 2 * t * t : -1 + (4 - 2 * t) * t; }},
    {Ease::InCubic, [](double t) { return t * t * t; }},
    {Ease::OutCubic, [](double t) { return 1 - std::pow(1 - t, 3); }},
    {Ease::InOutCubic, [](double t) { return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2; }},
    {Ease::InQuart, [](double t) { return std::pow(t, 4); }},
    {Ease::OutQuart, [](double t) { return 1 - std::pow(1 - t, 4); }},
    {Ease::InOutQuart, [](double t) { return t < 0.5 ? 8 * std::pow(t, 4) : 1 - std::pow(-2 * t + 2, 4) / 2; }},
    {Ease::InBack, [](double t) { return t * t * ((S + 1) * t - S); }},
    {Ease::OutBack, [](double t) { return (t - 1) * (t - 1) * ((S + 1) * (t - 1) + S) + 1; }},
    {Ease::InOutBack,
     [](double t) {
         // The two-sided curve uses a wider overshoot, 1.70158 * 1.525 = 2.5949. Both branches
         // give 0.5 at t = 0.5, so the halves join whatever s is.
         const double s = S * 1.525;
         return t < 0.5 ? std::pow(2 * t, 2) * ((s + 1) * 2 * t - s) / 2
                        : (std::pow(2 * t - 2, 2) * ((s + 1) * (2 * t - 2) + s) + 2) / 2;
     }},
    {Ease::OutBounce,
     [](double t) {
         // 7.5625 is 2.75 squared, so this arc reaches 1 exactly at t = 1/2.75, where the next arc
         // also starts from 1: 0.25 + 0.75. Of the sampled points, 0.25 falls here and 0.5 in the
         // second arc.
         if (t < 1 / 2.75) return 7.5625 * t * t;
         if (t < 2 / 2.75) return 7.5625 * (t - 1.5 / 2.75) * (t - 1.5 / 2.75) + 0.75;
         if (t < 2.5 / 2.75) return 7.5625 * (t - 2.25 / 2.75) * (t - 2.25 / 2.75) + 0.9375;
         return 7.5625 * (t - 2.625 / 2.75) * (t - 2.625 / 2.75) + 0.984375;
     }},
    {Ease::OutElastic,
     [](double t) { return t >= 1 ? 1.0 : std::pow(2, -10 * t) * std::sin((t * 10 - 0.75) * (2 * PI / 3)) + 1; }},
};

TEST(Ease, MatchesClosedFormAtStartMiddleAndEnd) {
    for (const Case& c : CASES) {
        // These points are exact in binary, so the cast to float below loses nothing. At 0.5 the
        // InOut forms take their second branch, since they test t < 0.5.
        for (double t : {0.0, 0.25, 0.5, 1.0}) {
            SCOPED_TRACE(testing::Message() << EaseName(c.ease) << " at " << t);
            EXPECT_NEAR(EvaluateEase(c.ease, static_cast<float>(t)), c.closed(t), 1e-5);
        }
    }
}

TEST(Ease, ClampsOutsideTheUnitRangeAndNaN) {
    for (const Case& c : CASES) {
        EXPECT_EQ(EvaluateEase(c.ease, -1.0f), 0.0f);
        EXPECT_EQ(EvaluateEase(c.ease, 2.0f), 1.0f);
        EXPECT_EQ(EvaluateEase(c.ease, std::nanf("")), 0.0f);
    }
}

TEST(Ease, NamesRoundTrip) {
    for (const Case& c : CASES) EXPECT_EQ(EaseFromName(EaseName(c.ease)), c.ease);
    EXPECT_FALSE(EaseFromName("Wobbly").has_value());
}

} // namespace
} // namespace figura::engine
