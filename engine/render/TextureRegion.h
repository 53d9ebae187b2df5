#pragma once

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

#include <memory>

namespace figura::engine {

/// Nine-slice borders in texture pixels; all zero means a plain stretched image.
struct SliceBorder {
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    [[nodiscard]] bool IsZero() const { return left == 0.0f && bottom == 0.0f && right == 0.0f && top == 0.0f; }
};

/// A rectangle of a texture. rect is in texture pixels (y down, origin top-left of the image); pivot is
/// normalised over the rect with (0, 0) bottom-left and (0.5, 0.5) the centre.
struct TextureRegion {
    std::shared_ptr<const Texture> texture; ///< never null in a loaded region (a placeholder when missing)
    Rect rect;
    Vec2 pivot{0.5f, 0.5f};
    SliceBorder border;
    float pixelsPerUnit = 0.0f; ///< the atlas's scale for this region; 0: the sprite default
};

} // namespace figura::engine
