#pragma once

#include "engine/ui/UiLayout.h"
#include "engine/ui/UiMesh.h"

#include <memory>
#include <vector>

namespace figura::engine {

class Canvas;
class FontCache;
class RenderDevice;

/// Lays out one canvas and submits its graphics to the render device as screen geometry, in draw order,
/// one submission per run of a texture. Owns the font cache (opened on first use). Main thread only.
class UiRenderer {
public:
    UiRenderer();
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    void Draw(Canvas& canvas, RenderDevice& device);
    FontCache& Fonts();
    /// The geometry of the last canvas drawn (tests).
    [[nodiscard]] const UiMesh& LastMesh() const { return mesh; }

private:
    UiLayout layout;
    UiMesh mesh;
    std::vector<Canvas*> one;
    std::unique_ptr<FontCache> fonts;
};

} // namespace figura::engine
