#pragma once

#include "engine/assets/EventList.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tween/TweenHandle.h"

#include <memory>

namespace figura {

namespace engine {
class Camera;
class Sprite;
template <class T> class ComponentBindings;
} // namespace engine

/// A pre-shape piece: clicked once, it flies into its target place; it can also be sent back small to its
/// picture holder, which hides the level's characters.
class PreShapeManager final : public engine::Component {
public:
    /// Fly-in time, seconds.
    static constexpr float Duration = 0.5f;

    /// Where the piece goes when clicked (configured).
    engine::ObjectRef targetObject;
    /// Shown when the piece is sent back (configured).
    engine::ObjectRef preShapeIMGHolder;
    std::shared_ptr<const engine::Sprite> shapeBaseIMG;
    engine::EventList OnPosReachEvent;
    engine::EventList OnObjectClick;
    /// The idle rotation, if any.
    engine::TweenHandle rotationTween;
    /// Clicked already (one-way).
    bool hasRun = false;
    bool isAnimActive = false;
    engine::ComponentRef<engine::Camera> mainCamera;
    /// Clicks are ignored while true (CheckForClick still works).
    bool isStop = false;

    void Start() override;
    void Update() override;

    void CheckForClick();
    void ShapeToBeReady();
    void StartRotationAnimation(engine::GameObject* target, float fromAngle, float toAngle, float duration);
    void MoveAndScaleToTarget(engine::Vec2 position, engine::Vec2 scale);
    void ShapeDefaultPosScaleMoveBack();

    static void RegisterBindings(engine::ComponentBindings<PreShapeManager>& b);
};

} // namespace figura
