#pragma once

#include "engine/core/Math.h"
#include "engine/render/TextureRegion.h"
#include "engine/render/Vertex.h"

#include <cstdint>
#include <vector>

namespace figura::engine {

/// Appends the geometry of a region stretched over `dst` (screen pixels, y down): a plain quad when the
/// region has no borders, else nine patches whose corners keep their size times `borderScale` (shrunk
/// evenly when dst is smaller than the borders). Indices are relative to the vertices already in `vertices`.
void AppendNineSlice(const TextureRegion& region, Rect dst, Color color, float borderScale,
                     std::vector<Vertex>& vertices, std::vector<uint32_t>& indices);

} // namespace figura::engine
