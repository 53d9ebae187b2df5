/*
 * Turns keyframe timelines into pose values at a given moment and builds the easing tables used
 * between keys. Sample finds the keys around the time, eases the fraction between them and writes
 * the result into a Pose, and LerpPose blends two such poses. Attachments and draw order have no
 * in-between values, so ApplyDiscrete writes them straight to the skeleton. The last sampled time
 * is not remembered: CollectEvents takes both ends of its window from the caller.
 */
#include "engine/skeleton/Animation.h"

#include "engine/skeleton/Skeleton.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace figura::engine {

namespace {

float BezierCoord(float s, float p1, float p2) {
    // endpoints are 0 and 1
    const float u = 1.0f - s;
    return 3.0f * u * u * s * p1 + 3.0f * u * s * s * p2 + s * s * s;
}

// Index of the key at or before `time`, or -1 before the first key.
int KeyAt(const std::vector<float>& times, float time) {
    // upper_bound makes a key exactly at time count as reached: with keys at 0, 1 and 2, time 1
    // gives index 1 and time -0.5 gives -1.
    const auto it = std::upper_bound(times.begin(), times.end(), time);
    return static_cast<int>(it - times.begin()) - 1;
}

// Holds the first value before the first key and the last value after the last key, so a timeline
// needs at least one key. The last key's curve is not read.
std::array<float, 4> ValueAt(const Timeline& tl, float time) {
    const int i = KeyAt(tl.times, time);
    if (i < 0) return tl.values.front();
    const auto k = static_cast<size_t>(i);
    if (k + 1 >= tl.times.size()) return tl.values.back();
    const Curve& c = tl.curves[k];
    if (c.kind == Curve::Kind::Stepped) return tl.values[k];
    const float span = tl.times[k + 1] - tl.times[k];
    const float t = c.Ease(span > 0.0f ? (time - tl.times[k]) / span : 1.0f);
    std::array<float, 4> out{};
    for (size_t j = 0; j < 4; ++j) out[j] = Lerp(tl.values[k][j], tl.values[k + 1][j], t);
    return out;
}

} // namespace

float Curve::Ease(float t) const {
    switch (kind) {
    case Kind::Linear: return t;
    case Kind::Stepped: return t >= 1.0f ? 1.0f : 0.0f;
    case Kind::Bezier: break;
    }
    // The table leaves out x = 0, where the value is 0, hence the special lo. t = 0.5 gives x = 8
    // and lands on samples[7]; the min keeps t = 1 in the last segment with a fraction of 1
    // instead of indexing past the table.
    const float x = Clamp01(t) * SAMPLES;
    const int i = std::min(static_cast<int>(x), SAMPLES - 1);
    const float lo = i == 0 ? 0.0f : samples[static_cast<size_t>(i - 1)];
    return Lerp(lo, samples[static_cast<size_t>(i)], x - static_cast<float>(i));
}

Curve Curve::MakeBezier(float x1, float y1, float x2, float y2) {
    // a skeleton repeats a handful of easings over thousands of keys: the last few tables are kept
    struct Kept {
        std::array<uint32_t, 4> key{};
        bool used = false;
        Curve curve;
    };
    thread_local std::array<Kept, 32> kept;
    std::array<uint32_t, 4> key;
    const std::array<float, 4> in{x1, y1, x2, y2};
    std::memcpy(key.data(), in.data(), sizeof key);
    // Shifting the 32-bit hash right by 27 leaves 5 bits, so slot is 0 to 31 and fits kept.
    // Different controls can share a slot, so the full key is compared and the newer curve
    // replaces the older.
    const uint32_t slot =
        (key[0] * 0x9E3779B1u ^ key[1] * 0x85EBCA77u ^ key[2] * 0xC2B2AE3Du ^ key[3] * 0x27D4EB2Fu) >> 27;
    Kept& k = kept[slot];
    if (k.used && k.key == key) return k.curve;
    Curve c;
    c.kind = Kind::Bezier;
    // Only x is clamped; y may leave 0..1, which lets an easing overshoot. The key was taken
    // before this, so lookups compare the raw inputs.
    x1 = Clamp01(x1);
    x2 = Clamp01(x2);
    // x(s) is monotonic for control x in [0, 1], so bisection finds s for each sample x
    for (int i = 0; i < SAMPLES; ++i) {
        const float x = static_cast<float>(i + 1) / SAMPLES;
        float lo = 0.0f, hi = 1.0f;
        for (int it = 0; it < 24; ++it) {
            const float mid = 0.5f * (lo + hi);
            (BezierCoord(mid, x1, x2) < x ? lo : hi) = mid;
        }
        c.samples[static_cast<size_t>(i)] = BezierCoord(0.5f * (lo + hi), y1, y2);
    }
    k = {key, true, c};
    return c;
}

void LerpPose(const Pose& a, const Pose& b, float t, Pose& out) {
    out.bones.resize(a.bones.size());
    out.slotColors.resize(a.slotColors.size());
    for (size_t i = 0; i < a.bones.size(); ++i) {
        const BonePose& p = a.bones[i];
        const BonePose& q = b.bones[i];
        // remainder brings the turn into -180..180: from 350 to 10 degrees it is 20, not -340, so
        // halfway gives 360. The result is not wrapped back.
        const float turn = std::remainder(q.rotation - p.rotation, 360.0f);
        out.bones[i] = {Lerp(p.x, q.x, t), Lerp(p.y, q.y, t), p.rotation + turn * t, Lerp(p.scaleX, q.scaleX, t),
                        Lerp(p.scaleY, q.scaleY, t)};
    }
    for (size_t i = 0; i < a.slotColors.size(); ++i) out.slotColors[i] = Lerp(a.slotColors[i], b.slotColors[i], t);
}

// Values are built on setup, not on what pose already holds, so sampling a second animation over a
// first replaces the properties both key instead of adding up.
void Animation::Sample(const Pose& setup, float time, Pose& pose) const {
    for (const Timeline& tl : timelines) {
        const auto t = static_cast<size_t>(tl.target);
        switch (tl.kind) {
        case TimelineKind::Rotate: pose.bones[t].rotation = setup.bones[t].rotation + ValueAt(tl, time)[0]; break;
        case TimelineKind::Translate: {
            const auto v = ValueAt(tl, time);
            pose.bones[t].x = setup.bones[t].x + v[0];
            pose.bones[t].y = setup.bones[t].y + v[1];
            break;
        }
        case TimelineKind::Scale: {
            const auto v = ValueAt(tl, time);
            pose.bones[t].scaleX = setup.bones[t].scaleX * v[0];
            pose.bones[t].scaleY = setup.bones[t].scaleY * v[1];
            break;
        }
        case TimelineKind::Color: {
            const auto v = ValueAt(tl, time);
            pose.slotColors[t] = Color{v[0], v[1], v[2], v[3]};
            break;
        }
        case TimelineKind::Attachment: break;
        }
    }
}

void Animation::ApplyDiscrete(Skeleton& skeleton, float time) const {
    for (const Timeline& tl : timelines) {
        if (tl.kind != TimelineKind::Attachment) continue;
        const int k = KeyAt(tl.times, time);
        if (k < 0) continue; // before the first key the setup attachment shows
        const int name = static_cast<int>(tl.values[static_cast<size_t>(k)][0]);
        skeleton.Slots()[static_cast<size_t>(tl.target)].attachment =
            name < 0 ? -1 : skeleton.FindAttachment(tl.target, name);
    }
    if (drawOrder.empty()) return;
    int k = -1;
    // Stops at the first later key, so the keys must be in ascending time.
    for (size_t i = 0; i < drawOrder.size() && drawOrder[i].time <= time; ++i) k = static_cast<int>(i);
    if (k < 0) return;
    const auto& order = drawOrder[static_cast<size_t>(k)].order;
    auto& dst = skeleton.DrawOrder();
    if (order.empty()) {
        for (size_t i = 0; i < dst.size(); ++i) dst[i] = static_cast<int>(i);
    } else {
        // The copy does not check sizes: order must not be longer than the skeleton's own list.
        std::copy(order.begin(), order.end(), dst.begin());
    }
}

// The window is open at the start and closed at the end, so consecutive windows such as (0, 0.5]
// and (0.5, 1] do not raise the key at 0.5 twice.
void Animation::CollectEvents(float lastTime, float now, std::vector<int>& out) const {
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].time > lastTime && events[i].time <= now) out.push_back(static_cast<int>(i));
}

} // namespace figura::engine
