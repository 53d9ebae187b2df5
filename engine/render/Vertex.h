#pragma once

#include "engine/core/Math.h"

#include <cstdint>

namespace figura::engine {

/// One corner of a submitted triangle. World-space items use world units (y up); screen-space items use
/// pixels (y down, origin top-left). uv is normalised over the whole texture (0..1, v down).
struct Vertex {
    Vec2 position;
    Color color; ///< multiplies the texel; straight (not premultiplied) alpha
    Vec2 uv;
};

} // namespace figura::engine
