#include "game/puzzle/GrabAndMove.h"

// Per frame: a press over the interface or a frozen input ends the frame; otherwise the single- and then
// the multi-character logic run (each does nothing on the other kind of level). A release judges the
// last grabbed character by the drop table; move-backs hold the input and the silhouette through counted
// holds (MoveBack) that are let go on completion and on kill alike, so a stopped move-back leaves nothing off.

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenSystem.h"
#include "game/flow/GameController.h"
#include "game/flow/Level.h"
#include "game/puzzle/BaseCharDataHolder.h"
#include "game/puzzle/CharController.h"
#include "game/puzzle/InputUtil.h"
#include "game/puzzle/TargetShape.h"

#include <algorithm>

namespace figura {

using namespace engine;

namespace {
constexpr const char* NO_CONTROLLER_ON_GRAB = "CharController not found on grabbedObjectTransform";

} // namespace

void GrabAndMove::Awake() { gameController = GameController::instance; }

void GrabAndMove::Start() {
    mainCamera = Camera::Main(GetScene());
    draggableLayer = Layers::Mask(Layers::DRAGGABLE);
    if (auto* tweens = GetScene().GetSystem<TweenSystem>()) moveBackTween = tweens->Placeholder();
    PlatformRelatedTapSettingsSet();
}

void GrabAndMove::Update() {
    auto* input = GetScene().GetSystem<Input>();
    if (!input) return;
    // the interface ray cast only matters on a press, so it is cast only then
    if (isScriptFreeze || (input->GetPointerDown() && InputUtil::CheckTouchUI(GetScene()))) return;
    SingleCharGrabAndMoveLogic();
    MultiCharGrabAndMoveLogic();
}

GrabAndMove::Frame GrabAndMove::ReadPointer() const {
    Frame f;
    f.input = GetScene().GetSystem<Input>();
    if (!f.input) return f;
    f.screen = f.input->PointerScreenPosition();
    const Camera* cam = mainCamera.Get();
    if (!cam) cam = Camera::Main(GetScene());
    f.world = cam ? cam->ScreenToWorldPoint(f.screen) : f.input->PointerWorldPosition();
    return f;
}

Level* GrabAndMove::CurrentLevel() const {
    if (const GameController* gc = gameController.Get())
        if (Level* l = gc->CurrentLevel()) return l;
    return Owner().GetComponentInParent<Level>();
}

TargetShape* GrabAndMove::Shape() const {
    const Level* level = CurrentLevel();
    return level ? level->targetShapeHolderScript.Get() : nullptr;
}

bool GrabAndMove::IsRequiredPose(const CharController& cc) const {
    const TargetShape* shape = Shape();
    if (!shape) return false;
    const auto& poses = shape->requiredWinningPos;
    return std::find(poses.begin(), poses.end(), cc.currentAnimName) != poses.end();
}

bool GrabAndMove::IsTap(Vec2 releaseScreen) const {
    // distance only: the time part compared the frame's duration with the press's absolute time, which
    // passes for every press after the first hundredths of a second and otherwise depends on the frame rate
    return Distance(touchStartPos, releaseScreen) < tapMaxDistance;
}

void GrabAndMove::SetFreezeState(bool stateFreeze) { isScriptFreeze = stateFreeze; }

void GrabAndMove::DisableGrabAndMoveScript() {
    isScriptFreeze = false;
    grabbedObjectTransform = {};
}

void GrabAndMove::PlatformRelatedTapSettingsSet() {
    tapMaxDuration = 0.01f;
    tapMaxDistance = 10.0f;
}

void GrabAndMove::WrongPoseDropedVisaulFeedBackInit() {
    if (TargetShape* shape = Shape()) shape->WrongPoseDropedVisaulFeedBack();
}

void GrabAndMove::SpawnCharCollisionEffect(Vec2 targetPos, float delayBeforeSpawn, float delayBeforeDestroy) {
    StartRoutine(SpawnAndDestroyEffect(targetPos, delayBeforeSpawn, delayBeforeDestroy));
}

Routine GrabAndMove::SpawnAndDestroyEffect(Vec2 targetPos, float delayBeforeSpawn, float delayBeforeDestroy) {
    co_await WaitForSeconds(delayBeforeSpawn);
    TargetShape* shape = Shape();
    GameObject* copy = shape ? shape->InstantiateCollideEffect(targetPos) : nullptr;
    if (!copy) co_return;
    const ObjectRef copyRef = copy->Ref();
    co_await WaitForSeconds(delayBeforeDestroy);
    if (GameObject* c = copyRef.Get()) GetScene().Destroy(*c);
}

CharController* GrabAndMove::GetOrCacheCharController(GameObject* obj) const {
    CharController* cc = obj ? obj->GetComponent<CharController>() : nullptr;
    if (!cc) Log::Error("CharController component not found on transform");
    return cc;
}

void GrabAndMove::PressBegin(const Frame& f) {
    touchStartTime = Time();
    touchStartPos = f.screen;
}

void GrabAndMove::BeginGrab(GameObject& obj, Vec2 pointerWorld) {
    isDragging = true;
    grabbedObjectTransform = obj.Ref();
    offset = obj.transform.Position() - pointerWorld;
}

void GrabAndMove::Hold(const Frame& f) {
    if (!isDragging) return;
    if (GameObject* obj = grabbedObjectTransform.Get()) obj->transform.SetPosition(f.world + offset);
}

void GrabAndMove::SettleSensors() {
    // contacts step at a fixed rate, so after the release frame's move they still describe where the character
    // was a step ago; the drop is judged from where it lies now. Three steps: the entry and the two stays the
    // sensors' every-second cadence needs. The silhouette ignores these stays while the drag still holds.
    if (!isDragging || !grabbedObjectTransform) return;
    if (auto* physics = GetScene().GetSystem<PhysicsWorld>())
        for (int i = 0; i < 3; ++i) physics->FixedStep(GetScene(), 0.0f);
}

void GrabAndMove::StopMoveBack() {
    // the kill runs the move-back's own cleanup (OnKill), so its flags are restored
    if (moveBackTween.IsPlaying()) moveBackTween.Kill();
}

void GrabAndMove::SingleCharGrabAndMoveLogic() {
    if (isMultiCharLevel) return;
    const Frame f = ReadPointer();
    if (!f.input) return;

    if (f.input->GetPointerDown()) {
        PressBegin(f);
        auto* physics = GetScene().GetSystem<PhysicsWorld>();
        const RaycastHit2D hit =
            physics ? physics->Raycast(f.world, Vec2{}, PhysicsWorld::UNLIMITED, draggableLayer) : RaycastHit2D{};
        GameObject* obj = hit ? &hit.collider->Owner() : nullptr;
        if (obj && obj->CompareTag(draggableTag) && (draggableLayer & Layers::Mask(obj->Layer())) != 0) {
            CharController* cc = GetOrCacheCharController(obj);
            // a placed character keeps its collider until it has settled, but it is no longer the player's
            if (cc && (!cc->isActive || !cc->Enabled())) cc = nullptr;
            if (cc) {
                const float d = Distance(f.world, cc->GrabPoint());
                if (d <= GRAB_RADIUS && !cc->firstClick) {
                    cc->firstClick = true;
                    cc->OutlineStatus(true);
                }
                if (cc->firstClick) BeginGrab(*obj, f.world);
            }
        }
    }

    if (f.input->GetPointer() && grabbedObjectTransform) Hold(f);

    if (f.input->GetPointerUp()) {
        // the last pointer move of the frame may come with the release; the drop is judged where it lands
        Hold(f);
        SettleSensors();
        isDragging = false;
        if (IsTap(f.screen)) {
            if (GameObject* obj = grabbedObjectTransform.Get()) {
                if (CharController* cc = obj->GetComponent<CharController>()) {
                    if (Distance(f.world, cc->GrabPoint()) <= TAP_RADIUS) {
                        cc->firstClick = true;
                        cc->PlayNextAnimation();
                    }
                } else {
                    Log::Error("{}", NO_CONTROLLER_ON_GRAB);
                }
            }
        }
        if (GameObject* obj = grabbedObjectTransform.Get())
            if (CharController* cc = obj->GetComponent<CharController>()) SingleCharDrop(*cc);
    }
}

void GrabAndMove::SingleCharDrop(CharController& cc) {
    const bool around = cc.isAroundShapeHolder;
    const bool required = IsRequiredPose(cc);
    StopMoveBack();
    const Vec2 from = cc.GetTransform().Position();

    if (around && !required) {
        WrongPoseDropedVisaulFeedBackInit();
        moveBackTween = MoveBackWrong(cc, from);
        cc.PlayCurrentAnimWrongVariant();
        cc.DisableHoldingEffectForXSeconds();
    } else if (around && required) {
        // the silhouette judges it where it lies; while it stands in a change zone it just stays
        if (!cc.canChange) grabbedObjectTransform = {};
    } else if (!around && !required) {
        moveBackTween = MoveBackHome(cc, from, false);
        cc.DisableHoldingEffectForXSecondsCustom();
    } else {
        moveBackTween = MoveBackHome(cc, from, true);
    }
}

TweenHandle GrabAndMove::MoveBackHome(CharController& cc, Vec2 from, bool disableShape,
                                      std::function<void()> onComplete) {
    MoveBackOptions o;
    if (cc.dataHolderScriptableObj) {
        o.who = cc.Owner().Ref();
        o.home = cc.dataHolderScriptableObj->fixedPosOfThisChar;
    }
    o.from = from;
    o.holdOnStart = disableShape ? HOLD_JUDGING : HOLD_NONE;
    o.onComplete = std::move(onComplete);
    return StartMoveBack(*this, Shape(), std::move(o));
}

TweenHandle GrabAndMove::MoveBackWrong(CharController& cc, Vec2 from, std::function<void()> onComplete) {
    MoveBackOptions o;
    if (cc.dataHolderScriptableObj) {
        o.who = cc.Owner().Ref();
        o.home = cc.dataHolderScriptableObj->fixedPosOfThisChar;
    }
    o.from = from;
    o.delay = WRONG_MOVE_BACK_DELAY;
    o.holdNow = HOLD_INPUT;
    o.inputBackAt = UNFREEZE_AT;
    o.onComplete = std::move(onComplete);
    return StartMoveBack(*this, Shape(), std::move(o));
}

void GrabAndMove::RegisterBindings(ComponentBindings<GrabAndMove>& b) {
    b.Field<&GrabAndMove::isMultiCharLevel>("isMultiCharLevel")
        .Field<&GrabAndMove::draggableTag>("draggableTag")
        .State<&GrabAndMove::grabbedObjectTransform>("grabbedObjectTransform")
        .State<&GrabAndMove::offset>("offset")
        .State<&GrabAndMove::draggableLayer>("draggableLayer")
        .State<&GrabAndMove::touchStartTime>("touchStartTime")
        .State<&GrabAndMove::touchStartPos>("touchStartPos")
        .State<&GrabAndMove::tapMaxDuration>("tapMaxDuration")
        .State<&GrabAndMove::tapMaxDistance>("tapMaxDistance")
        .State<&GrabAndMove::isDragging>("isDragging")
        .State<&GrabAndMove::isScriptFreeze>("isScriptFreeze")
        .State<&GrabAndMove::previousGrab>("previousGrab")
        .State<&GrabAndMove::closeClickObj>("closeClickObj")
        .Operation<&GrabAndMove::SetFreezeState>("SetFreezeState")
        .Operation<&GrabAndMove::DisableGrabAndMoveScript>("DisableGrabAndMoveScript")
        .Operation<&GrabAndMove::PlatformRelatedTapSettingsSet>("PlatformRelatedTapSettingsSet")
        .Operation<&GrabAndMove::WrongPoseDropedVisaulFeedBackInit>("WrongPoseDropedVisaulFeedBackInit")
        .Operation<&GrabAndMove::ColliderSetAfterSelectionOfChar>("ColliderSetAfterSelectionOfChar");
}

} // namespace figura
