#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <cstdint>

namespace figura::engine {

template <class T> class ComponentBindings;

/// Layout of one interface element against its parent's rect, in canvas units with y up.
/// The object's Transform adds to it: local position is an extra offset (canvas units), local scale and
/// rotation apply around the pivot, and children follow. An object without a RectTransform passes its
/// parent's rect through unchanged.
class RectTransform : public Component {
public:
    /// Fractions of the parent rect (0,0 bottom-left .. 1,1 top-right).
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    /// Fraction of this rect that sits at the anchored position and that scale and rotation turn about.
    Vec2 pivot{0.5f, 0.5f};
    /// Pivot offset from the anchor reference point (canvas units).
    Vec2 anchoredPosition{};
    /// Size added to the anchor box (canvas units); the whole size when both anchors coincide.
    Vec2 sizeDelta{100.0f, 100.0f};
    /// Children are drawn and hit only inside this rect (scroll viewports).
    bool clipChildren = false;

    /// Culled elements and everything below them are neither laid out, drawn nor hit, while their objects stay
    /// active (a scroller's pooled views; no activation churn).
    bool culled = false;

    /// Anchors 0..1 with no size delta or offset: covers the parent rect.
    void Stretch();

    /// Size from the last layout (canvas units).
    [[nodiscard]] Vec2 Size() const { return size; }
    /// Local element space (origin at the rect's bottom-left, canvas units, y up) to screen pixels (y down).
    [[nodiscard]] const Mat23& LocalToScreen() const { return toScreen; }
    /// Screen-pixel box around the element (y down), from the last layout.
    [[nodiscard]] Rect ScreenRect() const { return screenRect; }
    /// True when the screen point falls inside the (possibly rotated) rect and inside every clipping ancestor.
    [[nodiscard]] bool ContainsScreenPoint(Vec2 screen) const;
    /// Screen pixels per canvas unit along x from the last layout (includes Transform scale).
    [[nodiscard]] float PixelsPerUnit() const { return pixelsPerUnit; }
    /// The clip box of the clipping ancestors (screen pixels), or null when none clips this element.
    [[nodiscard]] const Rect* ClipRect() const { return clipped ? &clip : nullptr; }
    /// Screen pixels per canvas unit of the canvas itself (without any Transform scale).
    [[nodiscard]] float CanvasScale() const { return canvasScale; }

    static void RegisterBindings(ComponentBindings<RectTransform>& b);

private:
    friend class UiLayout;
    Vec2 size{};
    Mat23 toScreen{};
    Mat23 fromScreen{};
    Rect screenRect{};
    Rect clip{};
    bool clipped = false;
    float pixelsPerUnit = 1.0f;
    float canvasScale = 1.0f;
    bool sizeWarned = false;
};

} // namespace figura::engine
