/*
 * Holds the stretch preset, the hit test and the bindings of an interface rect. The hit test reads
 * the matrix, size and clip box cached by the last layout, so changed anchors count only after the
 * next one.
 */
#include "engine/ui/RectTransform.h"

#include "engine/assets/ComponentBindings.h"

namespace figura::engine {

void RectTransform::Stretch() {
    anchorMin = {0.0f, 0.0f};
    anchorMax = {1.0f, 1.0f};
    anchoredPosition = {};
    sizeDelta = {};
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
    if (clipped && !clip.Contains(screen)) return false;
    // Undoing the transform first makes the test a plain box check even for rotated elements.
    const Vec2 p = fromScreen.Apply(screen);
    return p.x >= 0.0f && p.y >= 0.0f && p.x <= size.x && p.y <= size.y;
}

void RectTransform::RegisterBindings(ComponentBindings<RectTransform>& b) {
    b.Field<&RectTransform::anchorMin>("anchorMin")
        .Field<&RectTransform::anchorMax>("anchorMax")
        .Field<&RectTransform::pivot>("pivot")
        .Field<&RectTransform::anchoredPosition>("anchoredPosition")
        .Field<&RectTransform::sizeDelta>("sizeDelta")
        .Field<&RectTransform::clipChildren>("clipChildren")
        .State<&RectTransform::culled>("culled");
}

} // namespace figura::engine
