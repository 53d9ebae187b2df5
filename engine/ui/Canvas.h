#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Drawable.h"

namespace figura::engine {

template <class T> class ComponentBindings;

/// Root of a screen-space interface tree. Its object's descendants with a RectTransform are laid out against
/// the whole screen; canvases draw in ascending sortOrder (equal orders in creation order), later on top.
class Canvas : public Component, public Drawable {
public:
    /// Canvas units of the screen the layout was designed for (portrait phone by default).
    Vec2 referenceResolution{1080.0f, 1920.0f};
    /// 0 matches the width, 1 the height, in between blends them (logarithmically).
    float matchWidthOrHeight = 0.5f;
    int sortOrder = 0;

    /// Screen pixels per canvas unit for a screen of `screen` pixels. Bad sizes give 1 (logged once).
    [[nodiscard]] float ScaleFactor(Vec2 screen) const;
    /// The canvas' own rect size in canvas units for that screen.
    [[nodiscard]] Vec2 CanvasSize(Vec2 screen) const;

    void OnEnable() override;
    void OnDisable() override;
    /// Submits the canvas' tree as screen geometry (sort key = sortOrder).
    void Draw(RenderDevice& device) override;

    static void RegisterBindings(ComponentBindings<Canvas>& b);

private:
    mutable bool warned = false;
};

} // namespace figura::engine
