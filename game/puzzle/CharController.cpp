#include "game/puzzle/CharController.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "game/flow/GameController.h"
#include "game/puzzle/BaseCharDataHolder.h"

namespace figura {

using namespace engine;

// the pose logic comes with the puzzle; this is the part the level flow relies on
void CharController::Awake() { gameController = GameController::instance; }
void CharController::Start() { customOutline = GetComponent<SkeletonAnimation>(); }
void CharController::OnTriggerStay2D(Collider2D&) {}
void CharController::OnTriggerExit2D(Collider2D&) {}
void CharController::PlayNextAnimation() {}
void CharController::PlayCurrentAnimWrongVariant() {}
void CharController::DisableHoldingEffectForXSeconds() {}
void CharController::DisableHoldingEffectForXSecondsCustom() {}
void CharController::DisableHoldingEffect() {}
void CharController::OutlineStatus(bool outlineEnable) {
    if (SkeletonAnimation* s = customOutline.Get()) s->SetOutlineEnabled(outlineEnable);
}
void CharController::DisableColliders() {}
void CharController::EnableColliders() {}
void CharController::ResetPosToOrigin() {}
void CharController::CanChangePosAnymoreSet(bool state) { canChangePosAnymore = state; }

void CharController::RegisterBindings(ComponentBindings<CharController>& b) {
    b.Field<&CharController::posAnimNameHolderList>("posAnimNameHolderList")
        .Field<&CharController::currentAnimName>("currentAnimName")
        .Field<&CharController::currentAnimIndex>("currentAnimIndex")
        .Field<&CharController::holdingEffect>("holdingEffect")
        .Field<&CharController::OnFirstPosSetEvent>("OnFirstPosSetEvent")
        .State<&CharController::isActive>("isActive")
        .State<&CharController::canChange>("canChange")
        .Operation<&CharController::OutlineStatus>("OutlineStatus")
        .Operation<&CharController::ResetPosToOrigin>("ResetPosToOrigin")
        .Operation<&CharController::CanChangePosAnymoreSet>("CanChangePosAnymoreSet");
}

} // namespace figura
