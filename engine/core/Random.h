#pragma once

#include <cstdint>
#include <random>

namespace figura::engine {

/// The engine's seeded random source; components never make their own from wall time.
class Random {
public:
    explicit Random(uint64_t seed = 0x5eed) : gen(seed) {}
    void Seed(uint64_t seed) { gen.seed(seed); }
    /// Integer in [minInclusive, maxExclusive); returns minInclusive for an empty range.
    int Range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive) return minInclusive;
        return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(gen);
    }
    /// Float in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive) {
        if (maxInclusive <= minInclusive) return minInclusive;
        return std::uniform_real_distribution<float>(minInclusive, maxInclusive)(gen);
    }
    float Value() { return Range(0.0f, 1.0f); }
    std::mt19937_64& Generator() { return gen; }

private:
    std::mt19937_64 gen;
};

} // namespace figura::engine
