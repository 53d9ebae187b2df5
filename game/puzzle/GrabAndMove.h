#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/tween/TweenHandle.h"
#include "game/puzzle/MoveBack.h"

#include <cstdint>
#include <functional>
#include <string>

namespace figura {

namespace engine {
class Camera;
class Input;
template <class T> class ComponentBindings;
} // namespace engine

class CharController;
class GameController;
class Level;
class TargetShape;

/// The one input controller of a running level: grab, drag, tap to change pose, and the drop rules of
/// single- and multi-character levels (the latter in GrabAndMoveMulti.cpp). Reads the scene's Input each
/// frame; a press over the interface (EventSystem) never reaches the world. Main thread only.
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
    /// Game time of the last press, seconds.
    double touchStartTime = 0.0;
    /// Screen pixels (y down) of the last press.
    engine::Vec2 touchStartPos;
    float tapMaxDuration = 0.1f;
    /// Screen pixels a release may lie from its press and still be a tap.
    float tapMaxDistance = 10.0f;
    bool isDragging = false;
    /// While true all input is ignored. Move-backs set it through their counted holds (moveBackHolds).
    bool isScriptFreeze = false;
    /// The holds of the running move-backs on the input and on the silhouette's judging.
    MoveBackHolds moveBackHolds;
    engine::ObjectRef previousGrab;
    bool isMultiCharLevel = false;
    engine::ObjectRef closeClickObj;

    /// World units from the grab point within which a first press grabs a character.
    static constexpr float GRAB_RADIUS = 2.0f;
    /// World units from the grab point within which a tap changes the pose (single-character levels).
    static constexpr float TAP_RADIUS = 1.4f;
    static constexpr float MOVE_BACK_SECONDS = 0.2f;
    /// Wait at the drop point before a wrong pose goes home.
    static constexpr float WRONG_MOVE_BACK_DELAY = 0.5f;
    /// Share of a wrong-pose move-back after which input resumes.
    static constexpr float UNFREEZE_AT = 0.8f;
    /// Delay of the multi-character send-home movements.
    static constexpr float SEND_HOME_DELAY = 0.48f;
    static constexpr float EFFECT_SPAWN_DELAY = 0.167f;
    static constexpr float EFFECT_LIFETIME = 0.3f;
    static constexpr float SELECTED_MARKER_RADIUS = 25.0f;
    static constexpr float OTHER_MARKER_RADIUS = 2.0f;

    void Awake() override;
    void Start() override;
    void Update() override;

    void SetFreezeState(bool stateFreeze);
    void DisableGrabAndMoveScript();
    void PlatformRelatedTapSettingsSet();
    void WrongPoseDropedVisaulFeedBackInit();
    /// Starts SpawnAndDestroyEffect.
    void SpawnCharCollisionEffect(engine::Vec2 targetPos, float delayBeforeSpawn, float delayBeforeDestroy);
    /// Waits, copies the target shape's collideEffectTemplate at targetPos, waits, destroys the copy.
    engine::Routine SpawnAndDestroyEffect(engine::Vec2 targetPos, float delayBeforeSpawn, float delayBeforeDestroy);
    /// The CharController on that object, or null with an error line.
    [[nodiscard]] CharController* GetOrCacheCharController(engine::GameObject* obj) const;

    /// Single-character press, hold and release; nothing on a multi-character level.
    void SingleCharGrabAndMoveLogic();
    /// Multi-character press, hold and release; nothing on a single-character level.
    void MultiCharGrabAndMoveLogic();
    /// Selects the tapped character and changes its pose (multi-character levels).
    void OnTapDetectedMulti(engine::GameObject* closeGrab);
    /// Marker radii and sorting orders of the selection, for every character of the level.
    void ColliderSetAfterSelectionOfChar();

    static void RegisterBindings(engine::ComponentBindings<GrabAndMove>& b);

private:
    struct Frame {
        engine::Input* input = nullptr;
        engine::Vec2 world;  ///< pointer, world units
        engine::Vec2 screen; ///< pointer, pixels
    };
    [[nodiscard]] Frame ReadPointer() const;
    [[nodiscard]] Level* CurrentLevel() const;
    [[nodiscard]] TargetShape* Shape() const;
    [[nodiscard]] bool IsRequiredPose(const CharController& cc) const;
    [[nodiscard]] bool IsTap(engine::Vec2 releaseScreen) const;
    void PressBegin(const Frame& f);
    void BeginGrab(engine::GameObject& obj, engine::Vec2 pointerWorld);
    void Hold(const Frame& f);
    void SettleSensors();
    void StopMoveBack();
    void SingleCharDrop(CharController& cc);
    void MultiCharDrop(CharController& cc);
    void MultiWrongPoseRules(CharController& cc, engine::Vec2 from);

    /// Home at once; disableShape: the silhouette stops judging while it runs. onComplete may be empty.
    engine::TweenHandle MoveBackHome(CharController& cc, engine::Vec2 from, bool disableShape,
                                     std::function<void()> onComplete = {});
    /// Waits, then home; input frozen until the held move-back has run UNFREEZE_AT.
    engine::TweenHandle MoveBackWrong(CharController& cc, engine::Vec2 from, std::function<void()> onComplete = {});
    /// Multi-character rejection: freeze, wrong picture, wrong move-back, a life, the hidden marker.
    void RejectMulti(CharController& cc, engine::Vec2 from);
    /// Sends one listed character home after SEND_HOME_DELAY; firstEntry: the completion removes the list's
    /// first entry, otherwise that character.
    engine::TweenHandle SendListedHome(engine::GameObject& obj, bool firstEntry);
    void SendFirstHome();
    void SendAllHome();
    void CollideEffectOnChar(CharController& cc);
    void CollideEffectOnSensor(CharController& cc);
    void RemoveFromList(const engine::GameObject& obj);
};

} // namespace figura
