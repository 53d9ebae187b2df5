#pragma once

#include "engine/core/Component.h"

namespace figura {

namespace engine {
class Camera;
template <class T> class ComponentBindings;
} // namespace engine

/// Records the main camera's zoom at start and puts it back whenever a level loads.
class CameraSizeSetter final : public engine::Component {
public:
    float cameraDefaultSize = 5.0f;

    void Start() override;
    void SetDefaultCameraValueFor2Playable();

    static void RegisterBindings(engine::ComponentBindings<CameraSizeSetter>& b);
};

/// Fits its own camera to the screen once: screens narrower than 1:2 keep a fixed visible width.
class ScaleScreen final : public engine::Component {
public:
    engine::ComponentRef<engine::Camera> c; ///< the camera of this object, taken when created

    void Awake() override;

    static void RegisterBindings(engine::ComponentBindings<ScaleScreen>& b);
};

} // namespace figura
