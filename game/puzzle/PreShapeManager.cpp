/*
 * Flies a clicked piece into its target and can send it back to its picture holder. Update finds
 * the press and calls ShapeToBeReady, which lets only the first click through and starts the tween
 * sequence in MoveAndScaleToTarget. When that ends, OnPosReachEvent is raised and the component
 * switches itself off. ShapeDefaultPosScaleMoveBack runs the way back and hides the characters on
 * arrival. The tween callbacks look the component up again through a reference, since it may be
 * gone by then.
 */
#include "game/puzzle/PreShapeManager.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderFieldCodecs.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/EventSystem.h"
#include "game/model/LevelModel.h"
#include "game/model/SoundCue.h"
#include "game/puzzle/ItemHolding.h"

namespace figura {

using namespace engine;

namespace {
constexpr float PRE_SHAPE_BACK_TIME = 1.0f;
constexpr Vec2 MOVE_BACK_SCALE{0.05f, 0.05f};

// A level found among the object's parents wins over the running one.
LevelModel* LevelOf(const GameObject& obj) {
    if (LevelModel* own = LevelModel::InParents(obj)) return own;
    return LevelModel::Running();
}
} // namespace

void PreShapeManager::Start() { mainCamera = Camera::Main(GetScene()); }

// Hover is tested against the piece's own collider at the primary pointer; a press over an interface
// element belongs to the interface.
void PreShapeManager::Update() {
    const auto* input = GetScene().GetSystem<Input>();
    const Collider2D* collider = GetComponent<Collider2D>();
    if (!input || !collider || !collider->IsActiveAndEnabled()) return;
    const Vec2 screen = input->PointerScreenPosition();
    const Camera* cam = mainCamera.Get();
    const Vec2 world = cam ? cam->ScreenToWorldPoint(screen) : input->PointerWorldPosition();
    if (!collider->OverlapPoint(world)) return;
    auto* ui = GetScene().GetSystem<EventSystem>();
    const bool overUi = ui && ui->IsPointerOverUI(screen);
    // The interface and isStop checks guard only this path; calls to CheckForClick or
    // ShapeToBeReady pass them by.
    if (!overUi && input->GetPointerDown() && !isStop) ShapeToBeReady();
}

void PreShapeManager::CheckForClick() { ShapeToBeReady(); }

void PreShapeManager::ShapeToBeReady() {
    GameObject* target = targetObject.Get();
    // hasRun is set only once a live target is found, so a click without one does not use up the
    // single run.
    if (hasRun || !target) return;
    hasRun = true;
    SoundCues::Play(SoundCue::SpecialSpotClick);
    // The idle rotation loops without end and would fight the sequence's own turn to 0 degrees, so
    // it is killed first.
    if (rotationTween.IsActive()) rotationTween.Kill();
    OnObjectClick.Invoke();
    // The target's position and scale are read once here; the flight does not follow a target that
    // moves later.
    MoveAndScaleToTarget(target->transform.Position(), target->transform.LocalScale());
}

void PreShapeManager::MoveAndScaleToTarget(Vec2 position, Vec2 scale) {
    auto* tweens = GetScene().GetSystem<TweenSystem>();
    if (!tweens) return;
    const ObjectRef self = Owner().Ref();
    ComponentRef<PreShapeManager> me(this);
    // Move, scale and rotation are joined, so all three run side by side and end together after
    // Duration.
    tweens->Sequence(self)
        .Append(tweens->Move(self, position, Duration).SetEase(Ease::InOutQuad))
        .Join(tweens->Scale(self, scale, Duration).SetEase(Ease::InOutQuad))
        .Join(tweens->Rotate(self, 0.0f, Duration).SetEase(Ease::InOutQuad))
        .OnComplete([me] {
            PreShapeManager* p = me.Get();
            if (!p) return;
            p->OnPosReachEvent.Invoke();
            // Handlers of the event may destroy this component, so the reference is resolved a
            // second time before it is used.
            if (PreShapeManager* still = me.Get()) still->SetEnabled(false);
        });
}

void PreShapeManager::StartRotationAnimation(GameObject* target, float fromAngle, float toAngle, float duration) {
    auto* tweens = GetScene().GetSystem<TweenSystem>();
    // A call while the rotation is playing is ignored and does not restart it.
    if (!target || !tweens || rotationTween.IsPlaying()) return;
    // The starting angle is set first because the tween swings between the current angle and
    // toAngle: with -10 and 10 it goes back and forth between these two until killed.
    target->transform.SetRotation(fromAngle);
    rotationTween =
        tweens->Rotate(target->Ref(), toAngle, duration).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
}

// Needs a live preShapeIMGHolder, whose position is read once at the start. hasRun is left as it
// is, so a piece that was already clicked does not become clickable again through this call.
void PreShapeManager::ShapeDefaultPosScaleMoveBack() {
    auto* tweens = GetScene().GetSystem<TweenSystem>();
    GameObject* holder = preShapeIMGHolder.Get();
    if (!tweens || !holder) {
        Log::Warn("PreShapeManager on \"{}\": no preShapeIMGHolder; not sent back", Owner().Name());
        return;
    }
    const ObjectRef self = Owner().Ref();
    const ObjectRef holderRef = holder->Ref();
    ComponentRef<PreShapeManager> me(this);
    tweens->Sequence(self)
        .Append(tweens->Move(self, holder->transform.Position(), PRE_SHAPE_BACK_TIME).SetEase(Ease::InOutQuad))
        .Join(tweens->Scale(self, MOVE_BACK_SCALE, PRE_SHAPE_BACK_TIME).SetEase(Ease::InOutQuad))
        .OnComplete([me, holderRef] {
            PreShapeManager* p = me.Get();
            if (!p) return;
            if (const LevelModel* lv = LevelOf(p->Owner()))
                for (const ObjectRef& ref : lv->Characters()) {
                    GameObject* ch = ref.Get();
                    if (!ch) continue;
                    // The character objects stay active; only the skeleton's alpha drops to 0.
                    // Held items have their own sprite renderers, which the tint does not reach,
                    // so they are switched off separately.
                    if (auto* skel = ch->GetComponentInChildren<SkeletonAnimation>(true)) skel->SetTint({1, 1, 1, 0});
                    if (const auto* items = ch->GetComponentInChildren<ItemHolding>(true)) {
                        if (SpriteRenderer* a = items->charHoldingObject.Get()) a->SetEnabled(false);
                        if (SpriteRenderer* b = items->charHoldingObjectSecondary.Get()) b->SetEnabled(false);
                    }
                }
            // The holder appears in the same callback that hides the piece's sprite, so the
            // picture takes the piece's place without a gap.
            if (GameObject* h = holderRef.Get()) h->SetActive(true);
            if (auto* sr = p->GetComponent<SpriteRenderer>()) sr->SetEnabled(false);
        });
}

void PreShapeManager::RegisterBindings(ComponentBindings<PreShapeManager>& b) {
    b.Field<&PreShapeManager::targetObject>("targetObject")
        .Field<&PreShapeManager::preShapeIMGHolder>("preShapeIMGHolder")
        .Field<&PreShapeManager::shapeBaseIMG>("shapeBaseIMG")
        .Field<&PreShapeManager::OnPosReachEvent>("OnPosReachEvent")
        .Field<&PreShapeManager::OnObjectClick>("OnObjectClick")
        .Field<&PreShapeManager::isAnimActive>("isAnimActive")
        .Field<&PreShapeManager::isStop>("isStop")
        .State<&PreShapeManager::hasRun>("hasRun")
        .Operation<&PreShapeManager::CheckForClick>("CheckForClick")
        .Operation<&PreShapeManager::ShapeToBeReady>("ShapeToBeReady")
        .Operation<&PreShapeManager::ShapeDefaultPosScaleMoveBack>("ShapeDefaultPosScaleMoveBack");
}

} // namespace figura
