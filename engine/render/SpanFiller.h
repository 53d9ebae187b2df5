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

/// Rows of textured triangles go eight pixels at a time where the processor can (the same pixels as four at
/// a time). False keeps them at four, for tests that hold one to the other; gives the previous setting.
bool SetWideSpans(bool on);

/// Draws one untextured triangle in the colour of `a`, covering what FillTriangle covers and blended as the
/// software renderer blends its untextured triangles. False, with nothing drawn, when a corner lies too far out.
bool FillSolidTriangle(const SpanTarget& target, const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c);

/// Draws `w` x `h` ARGB pixels (rows `srcPitch` pixels apart) at (`x`, `y`) of `target`, clipped to it, as
/// the software renderer draws a 1:1 copy: `opaque` stores them as they are; otherwise each is blended as
/// its blended copy does (clear pixels leave the target, opaque ones replace it).
void CopyPixels(const SpanTarget& target, const uint32_t* src, int srcPitch, int x, int y, int w, int h, bool opaque);

/// Draws the `w` x `h` texels at (`srcX`, `srcY`) of an RGBA8 picture at (`x`, `y`) of `target`, clipped to
/// it, as the software renderer draws a 1:1 blended copy with colour and alpha modulation `tint` (RGBA,
/// 0xFFFFFFFF for none). Nothing is drawn for a source rectangle outside the picture.
void CopyTexels(const SpanTarget& target, const uint8_t* rgba, int texWidth, int texHeight, int srcX, int srcY, int w,
                int h, int x, int y, uint32_t tint);

} // namespace figura::engine
