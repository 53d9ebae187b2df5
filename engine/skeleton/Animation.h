#pragma once

#include "engine/core/Math.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace figura::engine {

class Skeleton;

/// How a key eases into the next one.
struct Curve {
    enum class Kind : uint8_t { Linear, Stepped, Bezier };
    Kind kind = Kind::Linear;
    /// Bezier: the eased value at x = (i + 1) / SAMPLES, precomputed at load so sampling is a table lerp.
    static constexpr int SAMPLES = 16;
    std::array<float, SAMPLES> samples{};

    /// Eased fraction for a linear fraction t in [0, 1].
    [[nodiscard]] float Ease(float t) const;
    /// Bezier from (0,0) to (1,1) with control points (x1, y1), (x2, y2); x1, x2 are clamped to [0, 1].
    [[nodiscard]] static Curve MakeBezier(float x1, float y1, float x2, float y2);
};

/// Local transform of a bone while an animation is sampled.
struct BonePose {
    float x = 0.0f, y = 0.0f, rotation = 0.0f, scaleX = 1.0f, scaleY = 1.0f;
};

/// The continuous part of a pose: what cross-fades blend.
struct Pose {
    std::vector<BonePose> bones;
    std::vector<Color> slotColors;
};

/// Blends a towards b by t (rotation the short way round).
void LerpPose(const Pose& a, const Pose& b, float t, Pose& out);

enum class TimelineKind : uint8_t { Rotate, Translate, Scale, Color, Attachment };

/// Keys of one property of one bone or slot. Values per kind: Rotate {degrees added to setup},
/// Translate {x, y added to setup}, Scale {x, y multiplying setup}, Color {r, g, b, a}, Attachment {name
/// index as float, -1 for none}.
struct Timeline {
    TimelineKind kind = TimelineKind::Rotate;
    int target = 0;           ///< bone or slot index
    std::vector<float> times; ///< strictly increasing
    std::vector<std::array<float, 4>> values;
    std::vector<Curve> curves; ///< curve from key i to key i + 1
};

/// One key of the draw order: slot indices back to front; empty means the setup order.
struct DrawOrderKey {
    float time = 0.0f;
    std::vector<int> order;
};

/// One raised event: which EventData, and its payload for this key.
struct EventKey {
    float time = 0.0f;
    int event = 0;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

/// A named animation: timelines over a duration. Sampling is stateless: the result depends only on the
/// time, so a pose can be computed for any moment and blended.
class Animation {
public:
    std::string name;
    float duration = 0.0f; ///< seconds; the last key time unless the file says more
    std::vector<Timeline> timelines;
    std::vector<DrawOrderKey> drawOrder;
    std::vector<EventKey> events; ///< sorted by time

    /// Writes every keyed continuous property at `time` over `pose` (which starts from a base pose).
    void Sample(const Pose& setup, float time, Pose& pose) const;
    /// Sets keyed slot attachments and the draw order at `time` on the skeleton.
    void ApplyDiscrete(Skeleton& skeleton, float time) const;
    /// Appends indices of event keys with lastTime < time <= now (lastTime < 0 includes a key at 0).
    void CollectEvents(float lastTime, float now, std::vector<int>& out) const;
};

} // namespace figura::engine
