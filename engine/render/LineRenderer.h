#pragma once

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Component.h"
#include "engine/render/Drawable.h"
#include "engine/render/SortingLayer.h"

#include <vector>

namespace figura::engine {

/// A polyline drawn as a flat band in world space (segments without joins), in its colour.
class LineRenderer : public Component, public Drawable {
public:
    /// The points as stored: world units, in world space when useWorldSpace, else local to the object.
    std::vector<Vec2> positions;
    bool useWorldSpace = true;
    /// Band width, world units.
    float width = 0.1f;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    SortingLayer sortingLayer;
    int sortingOrder = 0;

    [[nodiscard]] int PositionCount() const { return static_cast<int>(positions.size()); }
    /// The points in world space, in order.
    [[nodiscard]] std::vector<Vec2> WorldPoints() const;

    void Draw(RenderDevice& device) override;
    static void RegisterBindings(ComponentBindings<LineRenderer>& b);
};

} // namespace figura::engine
