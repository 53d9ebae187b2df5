#pragma once

// Internal to the tween module: the stored form of one tween. Game code uses TweenHandle.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/tween/Ease.h"
#include "engine/tween/LoopType.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace figura::engine::tween_detail {

constexpr uint32_t NONE = 0xffffffffu;

enum class Kind : uint8_t {
    Empty,
    Move,
    LocalMove,
    Scale,
    Rotate,
    LocalRotate,
    Path,
    Float,
    Vector,
    Colour,
    Alpha,
    Sequence
};

/// One step of a sequence: a nested tween placed at `start`, or a callback fired when the playhead passes it.
struct Entry {
    uint32_t child = NONE;
    float start = 0.0f;
    std::function<void()> callback;
};

/// Everything a plain move does not need; allocated on first use so the hot array stays small.
struct Cold {
    std::function<void()> onStart, onUpdate, onComplete, onKill;
    std::function<float(float)> customEase;
    std::function<float()> getFloat;
    std::function<void(float)> setFloat;
    std::function<Vec2()> getVec;
    std::function<void(Vec2)> setVec;
    std::function<Color()> getColor;
    std::function<void(Color)> setColor;
    std::vector<Vec2> path;        ///< waypoints; the start point is prepended when the tween starts
    std::vector<float> pathLength; ///< cumulative length at each waypoint
    std::vector<Entry> entries;    ///< sequences: sorted by start, stable
    float cursor = -1.0f;          ///< sequences: timeline position after the last move (-1: before the start)
    float lastStart = 0.0f;        ///< sequences: where the last step went (Join uses it)
};

struct Tween {
    uint32_t generation = 1;
    Kind kind = Kind::Empty;
    Ease ease = DEFAULT_EASE;
    LoopType loopType = LoopType::Restart;
    uint8_t axes = 3; ///< bit 0: x, bit 1: y (moves along one axis keep the other)
    bool live = false;
    bool killed = false;
    bool started = false; ///< start values captured
    bool startFired = false;
    bool complete = false;
    bool playing = true;
    bool autoKill = true;
    bool relative = false;
    bool hasFrom = false;
    bool shortest = true;
    bool nested = false;

    float duration = 0.0f;
    float delay = 0.0f;
    float position = 0.0f; ///< seconds into the tween, delay and loops included
    int loops = 1;         ///< -1: for ever
    int loop = 0;          ///< sequences: the cycle the children are in

    float from[4] = {};
    float to[4] = {};

    GameObject* target = nullptr; ///< kept valid by OnObjectDestroyed, which kills us first
    ObjectId targetId;
    ObjectId linkId;
    uint32_t componentSerial = 0; ///< Alpha: the component on `target`
    float (*getAlpha)(Component&) = nullptr;
    void (*setAlpha)(Component&, float) = nullptr;

    uint32_t parent = NONE;
    std::unique_ptr<Cold> cold;

    Cold& C() {
        if (!cold) cold = std::make_unique<Cold>();
        return *cold;
    }
    [[nodiscard]] float FullDuration() const {
        return loops < 0 ? INFINITY_TIME : delay + duration * static_cast<float>(loops);
    }
    static constexpr float INFINITY_TIME = 3.0e38f;
};

/// Tween slots in fixed blocks: indexing is a shift and a mask, and a slot never moves, so a callback may
/// create tweens while the caller still holds a reference to its own.
class Slots {
public:
    Tween& operator[](size_t i) { return blocks[i >> SHIFT][i & MASK]; }
    const Tween& operator[](size_t i) const { return blocks[i >> SHIFT][i & MASK]; }
    [[nodiscard]] size_t size() const { return count; }
    Tween& emplace_back() {
        if (count == blocks.size() * BLOCK) blocks.push_back(std::make_unique<Tween[]>(BLOCK));
        return (*this)[count++];
    }

private:
    static constexpr size_t SHIFT = 6, BLOCK = size_t{1} << SHIFT, MASK = BLOCK - 1;
    std::vector<std::unique_ptr<Tween[]>> blocks;
    size_t count = 0;
};

} // namespace figura::engine::tween_detail
