#pragma once

#include "engine/core/Math.h"
#include "engine/render/Vertex.h"

#include <cstdint>
#include <vector>

namespace figura::engine {

/// Where a region of the skeleton's atlas lies: the texture page and its rectangle in texture coordinates
/// (0..1, v down). Resolved once per skeleton from the atlas, by region index.
struct RegionUv {
    int page = 0;
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
    bool valid = true; ///< false: the atlas lacks the region; its attachments are not drawn
};

/// A run of triangles that share one texture page, in draw order.
struct SkeletonBatch {
    int page = 0;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

/// Triangle lists of one skeleton, rebuilt each frame into the same buffers (no allocation once warm).
struct SkeletonGeometry {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<SkeletonBatch> batches;

    void Clear() {
        vertices.clear();
        indices.clear();
        batches.clear();
    }
};

} // namespace figura::engine
