#include "game/puzzle/GrabAndMove.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Log.h"
#include "game/flow/GameController.h"
#include "game/puzzle/CharController.h"

namespace figura {

using namespace engine;

// the drag rules come with the puzzle; this is the part the level flow relies on
void GrabAndMove::Awake() { gameController = GameController::instance; }
void GrabAndMove::Start() {}
void GrabAndMove::Update() {}
void GrabAndMove::SetFreezeState(bool stateFreeze) { isScriptFreeze = stateFreeze; }
void GrabAndMove::DisableGrabAndMoveScript() {
    isScriptFreeze = false;
    grabbedObjectTransform = {};
}
void GrabAndMove::PlatformRelatedTapSettingsSet() {
    tapMaxDuration = 0.01f;
    tapMaxDistance = 10.0f;
}
void GrabAndMove::WrongPoseDropedVisaulFeedBackInit() {}
void GrabAndMove::SpawnCharCollisionEffect(Vec2, float, float) {}
CharController* GrabAndMove::GetOrCacheCharController(GameObject* obj) const {
    CharController* cc = obj ? obj->GetComponent<CharController>() : nullptr;
    if (!cc) Log::Error("CharController component not found on transform");
    return cc;
}

void GrabAndMove::RegisterBindings(ComponentBindings<GrabAndMove>& b) {
    b.Field<&GrabAndMove::isMultiCharLevel>("isMultiCharLevel")
        .Field<&GrabAndMove::draggableTag>("draggableTag")
        .State<&GrabAndMove::isDragging>("isDragging")
        .State<&GrabAndMove::isScriptFreeze>("isScriptFreeze")
        .Operation<&GrabAndMove::SetFreezeState>("SetFreezeState")
        .Operation<&GrabAndMove::DisableGrabAndMoveScript>("DisableGrabAndMoveScript")
        .Operation<&GrabAndMove::PlatformRelatedTapSettingsSet>("PlatformRelatedTapSettingsSet")
        .Operation<&GrabAndMove::WrongPoseDropedVisaulFeedBackInit>("WrongPoseDropedVisaulFeedBackInit");
}

} // namespace figura
