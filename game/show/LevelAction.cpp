/*
 * Turns a tap on a bonus spot into a rewarded ad and then into loading the level's ads variant.
 * Update detects the tap, OnClickLevelEvent unlocks at once if the spot is already paid and
 * otherwise asks for the ad, and Unlock records the payment, raises the event and goes through the
 * screen fade to LoadVariant. The ad and fade callbacks can arrive after the spot is destroyed, so
 * they carry a component ref and a copy of the level number instead of a bare this.
 */
#include "game/show/LevelAction.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/EventSystem.h"
#include "game/model/LevelModel.h"
#include "game/model/LevelRecord.h"
#include "game/model/PrefsX.h"
#include "game/model/ServiceRequests.h"
#include "game/show/SoundManager.h"

namespace figura {

using namespace engine;

LevelAction::LevelAction() : gameController(LevelModel::Controller()) {}

bool LevelAction::CheckIfPrefExists(int levelId) { return PrefsX::HasStore() && LevelRecord::SpotPaid(levelId); }

void LevelAction::Start() {
    spriteRenderer = GetComponent<SpriteRenderer>();
    circleCollider = GetComponent<CircleCollider2D>();
    // Asked for again because the constructor may have run before there was a controller.
    if (!gameController) gameController = LevelModel::Controller();
    levelNumber = LevelModel::Number();
    if (!CheckIfPrefExists(levelNumber)) return;
    // A spot paid for earlier shows this on the first child that has a skeleton, inactive objects
    // included.
    for (GameObject* child : Owner().Children())
        if (auto* skel = child->GetComponentInChildren<SkeletonAnimation>(true)) {
            skel->SetAnimation(0, "ad-off", true);
            break;
        }
}

void LevelAction::Update() {
    auto* input = GetScene().GetSystem<Input>();
    if (isActivated || !input || !input->GetPointerDown()) return;
    const Vec2 screen = input->PointerScreenPosition();
    auto* ui = GetScene().GetSystem<EventSystem>();
    // A tap on the interface belongs to the interface, even where the spot lies beneath it.
    if (ui && ui->IsPointerOverUI(screen)) return;
    auto* physics = GetScene().GetSystem<PhysicsWorld>();
    const Camera* cam = Camera::Main(GetScene());
    if (!physics || !cam) return;
    // Takes the NO_TAP bit out of the mask, so colliders on that layer neither receive the tap nor
    // cover the spot.
    const uint32_t mask = PhysicsWorld::DEFAULT_RAYCAST_LAYERS & ~Layers::Mask(Layers::NO_TAP);
    // Zero direction and zero distance turn the raycast into a point test at the tapped world
    // position.
    const RaycastHit2D hit = physics->Raycast(cam->ScreenToWorldPoint(screen), {0.0f, 0.0f}, 0.0f, mask);
    // A hit on another object's collider is ignored, even if the spot lies under the same point.
    if (!hit || &hit.collider->Owner() != &Owner()) return;
    // Nothing in this class clears the flag, so later taps leave Update at its first check.
    isActivated = true;
    OnClickLevelEvent();
    if (SoundManager* sm = SoundManager::instance) sm->PlayAudioClip(sm->specialSpotClickSound);
}

void LevelAction::OnClickLevelEvent() {
    if (CheckIfPrefExists(levelNumber)) {
        Unlock();
        return;
    }
    ComponentRef<LevelAction> self(this);
    const int asked = levelNumber;
    ServiceRequests* services = ServiceRequests::Get();
    if (!services) return;
    services->ShowRewardedAd([self, asked] {
        // the spot dies with its level: a reward landing after that opens nothing
        LevelAction* spot = self.Get();
        if (!spot || spot->levelNumber != asked) {
            Log::Info("bonus spot reward for level {} dropped: that level is gone", asked);
            return;
        }
        spot->Unlock();
    });
}

void LevelAction::Unlock() {
    // The payment is written and flushed before the listeners and the fade run, so it does not
    // depend on either of them finishing.
    LevelRecord::SetSpotPaid(levelNumber);
    PrefsX::Flush();
    spotEvent.Invoke();
    OnLevelButtonClick();
}

void LevelAction::OnLevelButtonClick() {
    ComponentRef<LevelAction> self(this);
    const int n = levelNumber;
    // Unlike the ad reward, the fade still goes ahead when the spot is gone: the static
    // LoadVariant then gets the copied number, so the variant is requested either way.
    auto continuation = [self, n] {
        if (LevelAction* spot = self.Get()) spot->OnFadeComplete();
        else LoadVariant(n);
    };
    if (FlowModel* flow = FlowModel::Get()) flow->StartScreenFade(continuation);
    else continuation();
}

void LevelAction::OnFadeComplete() { LoadVariant(levelNumber); }

void LevelAction::LoadVariant(int levelId) {
    if (FlowModel* flow = FlowModel::Get()) flow->LoadAdsVariantFromSpot(levelId);
}

void LevelAction::StartRotatingAnimation() {
    auto* tweens = GetScene().GetSystem<TweenSystem>();
    if (!tweens) return;
    // Without this a second call would leave two endless rotations driving the same object.
    if (rotationTween.IsActive()) rotationTween.Kill();
    rotationTween = tweens->LocalRotate(Owner().Ref(), ROTATION_DEGREES, ROTATION_TIME)
                        .SetEase(Ease::InOutSine)
                        .SetLoops(-1, LoopType::Yoyo);
}

void LevelAction::RegisterBindings(ComponentBindings<LevelAction>& b) {
    b.Field<&LevelAction::spotEvent>("spotEvent")
        .State<&LevelAction::isActivated>("isActivated")
        .State<&LevelAction::levelNumber>("levelNumber")
        .Operation<&LevelAction::OnClickLevelEvent>("OnClickLevelEvent")
        .Operation<&LevelAction::StartRotatingAnimation>("StartRotatingAnimation");
}

} // namespace figura
