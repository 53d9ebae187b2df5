#pragma once

namespace figura::engine {

class RenderDevice;

/// Mix into a Component that draws: every frame the device calls Draw on each active and enabled component
/// that implements it, in creation order, and the component submits its geometry there (and nothing else:
/// no object is created or destroyed while drawing).
class Drawable {
public:
    virtual ~Drawable() = default;
    virtual void Draw(RenderDevice& device) = 0;
};

} // namespace figura::engine
