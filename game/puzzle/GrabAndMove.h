#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tween/TweenHandle.h"

#include <cstdint>
#include <string>

namespace figura {

namespace engine {
class Camera;
template <class T> class ComponentBindings;
} // namespace engine

class CharController;
class GameController;

/// The one input controller of a running level: grab, drag, tap to change pose, and the drop rules of
/// single- and multi-character levels.
class GrabAndMove final : public engine::Component {
public:
    engine::ComponentRef<GameController> gameController;
    engine::ComponentRef<engine::Camera> mainCamera;
    /// The character being dragged, or the last one dragged; empty when released to the target shape.
    engine::ObjectRef grabbedObjectTransform;
    engine::Vec2 offset;
    uint32_t draggableLayer = 0;
    std::string draggableTag = "Char";
    /// The latest move-back of any character; never empty after start (a placeholder at first).
    engine::TweenHandle moveBackTween;
    double touchStartTime = 0.0;
    engine::Vec2 touchStartPos;
    float tapMaxDuration = 0.1f;
    float tapMaxDistance = 10.0f;
    bool isDragging = false;
    /// While true all input is ignored.
    bool isScriptFreeze = false;
    engine::ObjectRef previousGrab;
    bool isMultiCharLevel = false;
    engine::ObjectRef closeClickObj;

    void Awake() override;
    void Start() override;
    void Update() override;

    void SetFreezeState(bool stateFreeze);
    void DisableGrabAndMoveScript();
    void PlatformRelatedTapSettingsSet();
    void WrongPoseDropedVisaulFeedBackInit();
    void SpawnCharCollisionEffect(engine::Vec2 targetPos, float delayBeforeSpawn, float delayBeforeDestroy);
    [[nodiscard]] CharController* GetOrCacheCharController(engine::GameObject* obj) const;

    static void RegisterBindings(engine::ComponentBindings<GrabAndMove>& b);
};

} // namespace figura
