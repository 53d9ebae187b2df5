#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace figura {

namespace engine {
class Camera;
template <class T> class ComponentBindings;
} // namespace engine

/// Glides its object to a configured position; on level 51 the main camera takes this object's camera size.
class MoveObjectSmoothly final : public engine::Component {
public:
    static constexpr int CAMERA_LEVEL = 51;

    /// The game controller, taken when the component is created.
    engine::ComponentRef<engine::Component> gameController;
    /// The camera on this object, taken at start; may be none.
    engine::ComponentRef<engine::Camera> secondaryCam;
    /// World position to reach (configured).
    engine::Vec2 targetPos;
    /// Seconds (configured).
    float targetTime = 1.0f;
    engine::ObjectRef cachedTransform;

    void Awake() override;
    void Start() override;
    void MoveSmoothlyToPos();

    static void RegisterBindings(engine::ComponentBindings<MoveObjectSmoothly>& b);
};

} // namespace figura
