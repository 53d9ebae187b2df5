#pragma once

namespace figura::engine {

class RenderDevice;

/// Mix into a Component that draws: every frame the device calls Draw on each active and enabled component
/// that implements it, in creation order, and the component submits its geometry there.
class Drawable {
public:
    virtual ~Drawable() = default;
    virtual void Draw(RenderDevice& device) = 0;
};

} // namespace figura::engine
