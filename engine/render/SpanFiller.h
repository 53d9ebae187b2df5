#pragma once

#include "engine/render/IRenderBackend.h"

#include <cstdint>

namespace figura::engine {

/// A 32-bit ARGB surface written in place: pixels, y down.
struct SpanTarget {
    uint32_t* pixels = nullptr;
    int pitch = 0; ///< pixels from one row to the next
    int width = 0;
    int height = 0;
};

/// Draws one textured triangle of constant colour straight into `target`, alpha-blended as the software
/// renderer blends a colour-modulated texture. Covers the pixels the software renderer's triangles cover
/// (corners cut to whole pixels, pixel centres sampled, shared edges drawn once); texels are
/// sampled nearest, stepped per span in fixed point. `rgba` is RGBA8 rows of `texWidth` x `texHeight`.
/// The colour of `a` applies to the whole triangle. False, with nothing drawn, when a corner lies too far
/// out or a coordinate is not finite: the caller draws that triangle another way.
bool FillTriangle(const SpanTarget& target, const uint8_t* rgba, int texWidth, int texHeight, const ScreenVertex& a,
                  const ScreenVertex& b, const ScreenVertex& c);

} // namespace figura::engine
