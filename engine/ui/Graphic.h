#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace figura::engine {

template <class T> class ComponentBindings;
class RectTransform;
class UiMesh;

/// What the layout pass hands a graphic when it draws.
struct UiDrawState {
    const RectTransform* rect = nullptr;
    float alpha = 1.0f; ///< product of the canvas groups above
};

/// Base of everything an interface element draws (images, texts). Owns the colour and whether the pointer
/// ray stops on it.
class Graphic : public Component {
public:
    Color color{};
    /// False: the element is drawn but the pointer ray passes through it.
    bool raycastTarget = true;

    [[nodiscard]] float Alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }
    void SetColor(Color c) { color = c; }
    [[nodiscard]] RectTransform* GetRectTransform() const;

    /// Multiplied into the colour by button transitions.
    Color tint{};

    /// Adds this graphic's triangles; nothing to draw is fine.
    virtual void Populate(UiMesh& mesh, const UiDrawState& state) {
        (void)mesh;
        (void)state;
    }

    static void RegisterBindings(ComponentBindings<Graphic>& b);
};

} // namespace figura::engine
