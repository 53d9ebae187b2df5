/*
 * Turns one canvas into screen submissions in three steps: lay it out in pixels, let every visible
 * graphic write into a shared mesh, then send the mesh to the device run by run. The layout, mesh
 * and font cache are members, so they carry over from one draw to the next.
 */
#include "engine/ui/UiRenderer.h"

#include "engine/render/RenderDevice.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FontCache.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include <span>

namespace figura::engine {

UiRenderer::UiRenderer() { one.reserve(1); }
// Defined here because the header only declares FontCache, and unique_ptr needs the full type to
// delete it.
UiRenderer::~UiRenderer() = default;

FontCache& UiRenderer::Fonts() {
    if (!fonts) fonts = std::make_unique<FontCache>();
    return *fonts;
}

void UiRenderer::Draw(Canvas& canvas, RenderDevice& device) {
    const PixelSize px = device.ScreenSize();
    if (px.width <= 0 || px.height <= 0) return;
    one.clear();
    one.push_back(&canvas);
    layout.Build(one, {static_cast<float>(px.width), static_cast<float>(px.height)});
    mesh.Clear();
    mesh.fonts = &Fonts();
    for (const UiElement& e : layout.Elements()) {
        if (e.alpha <= 0.0f) continue;
        // Set for each element, null included, or the clip box of the previous element would still
        // apply.
        mesh.SetClip(e.rect->ClipRect());
        e.graphic->Populate(mesh, UiDrawState{e.rect, e.alpha});
    }
    const auto& runs = mesh.Runs();
    const auto& vertices = mesh.Vertices();
    const auto& indices = mesh.Indices();
    for (size_t i = 0; i < runs.size(); ++i) {
        const UiMesh::Run& r = runs[i];
        if (r.indexCount == 0) continue;
        // Runs lie back to back, so one ends where the next begins: with starts 0 and 8 and 12
        // vertices in total, they hold 8 and 4.
        const size_t vEnd = i + 1 < runs.size() ? runs[i + 1].firstVertex : vertices.size();
        device.SubmitScreen(r.texture, std::span<const Vertex>(vertices.data() + r.firstVertex, vEnd - r.firstVertex),
                            std::span<const uint32_t>(indices.data() + r.firstIndex, r.indexCount), canvas.sortOrder);
    }
}

} // namespace figura::engine
