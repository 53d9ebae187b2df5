#pragma once

#include "engine/core/Component.h"

namespace figura::engine {

template <class T> class ComponentBindings;

/// Alpha, interactivity and ray blocking for an object and everything below it (multiplied/combined with
/// any groups above).
class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    /// False: buttons below ignore the pointer (they still block it).
    bool interactable = true;
    /// False: the pointer passes through everything below to what lies underneath.
    bool blocksRaycasts = true;

    [[nodiscard]] float Alpha() const { return alpha; }
    void SetAlpha(float a) { alpha = a; }

    static void RegisterBindings(ComponentBindings<CanvasGroup>& b);
};

} // namespace figura::engine
