#pragma once

namespace figura {

namespace engine {
class Scene;
} // namespace engine

/// Whether the pointer is over the user interface, through the scene's EventSystem ray cast. Both read
/// false when the scene has no Input or EventSystem. Main thread only.
class InputUtil {
public:
    /// Any interface element lies under the pointer.
    [[nodiscard]] static bool CheckTouchUI(engine::Scene& scene);
    /// An element on the layer "DontDraw" lies under the pointer. The mouse counts as the one touch, so
    /// this casts at the pointer position on every platform.
    [[nodiscard]] static bool IsPointerOverUIElement(engine::Scene& scene);
};

} // namespace figura
