/*
 * Turns a screen size into a scale and a size in canvas units, and ties the canvas to the scene's
 * EventSystem. Enabling and disabling add the canvas to and remove it from that system's list, and
 * drawing goes through the renderer the system owns. Without an EventSystem nothing is drawn.
 */
#include "engine/ui/Canvas.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/EventSystem.h"

#include <cmath>

namespace figura::engine {

float Canvas::ScaleFactor(Vec2 screen) const {
    const bool ok = referenceResolution.x > 0.0f && referenceResolution.y > 0.0f && screen.x > 0.0f &&
                    screen.y > 0.0f && IsFinite(referenceResolution) && std::isfinite(matchWidthOrHeight);
    if (!ok) {
        // The flag is shared with Draw, so a canvas logs one warning in total, whichever problem
        // comes first.
        if (!warned)
            Log::Warn("canvas \"{}\": reference {}x{} or screen {}x{} is not a usable size; scale 1", Owner().Name(),
                      referenceResolution.x, referenceResolution.y, screen.x, screen.y);
        warned = true;
        return 1.0f;
    }
    // blending in log space keeps a 2x-wider and a 2x-taller screen symmetric around match 0.5
    const float m = Clamp01(matchWidthOrHeight);
    const float lw = std::log2(screen.x / referenceResolution.x);
    const float lh = std::log2(screen.y / referenceResolution.y);
    // Reference 1080x1920 on a 2160x1920 screen gives logs 1 and 0; match 0.5 blends them to 0.5,
    // so the scale is about 1.414.
    return std::exp2(Lerp(lw, lh, m));
}

Vec2 Canvas::CanvasSize(Vec2 screen) const {
    const float s = ScaleFactor(screen);
    return {screen.x / s, screen.y / s};
}

void Canvas::OnEnable() {
    // A canvas enabled before the EventSystem exists is skipped silently here and found by the
    // scan in EventSystem::Layout.
    if (auto* es = GetScene().GetSystem<EventSystem>()) es->AddCanvas(*this);
}

void Canvas::OnDisable() {
    if (auto* es = GetScene().GetSystem<EventSystem>()) es->RemoveCanvas(*this);
}

void Canvas::Draw(RenderDevice& device) {
    auto* es = GetScene().GetSystem<EventSystem>();
    if (!es) {
        if (!warned) Log::Warn("canvas \"{}\": no EventSystem in the scene; not drawn", Owner().Name());
        warned = true;
        return;
    }
    es->Renderer().Draw(*this, device);
}

void Canvas::RegisterBindings(ComponentBindings<Canvas>& b) {
    b.Field<&Canvas::referenceResolution>("referenceResolution")
        .Field<&Canvas::matchWidthOrHeight>("matchWidthOrHeight")
        .Field<&Canvas::sortOrder>("sortOrder");
}

} // namespace figura::engine
