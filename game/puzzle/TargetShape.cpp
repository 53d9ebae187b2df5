#include "game/puzzle/TargetShape.h"

#include "engine/assets/ComponentBindings.h"
#include "game/flow/GameController.h"

namespace figura {

using namespace engine;

// the judgement comes with the puzzle; this is the part the level flow relies on
void TargetShape::Awake() { controller = GameController::instance; }
void TargetShape::Start() {}
void TargetShape::WrongPoseDropedVisaulFeedBack() {}

void TargetShape::RegisterBindings(ComponentBindings<TargetShape>& b) {
    b.Field<&TargetShape::requiredWinningPos>("requiredWinningPos")
        .Field<&TargetShape::desiredWinPercentage>("desiredWinPercentage")
        .Field<&TargetShape::collideEffectTemplate>("collideEffectTemplate")
        .State<&TargetShape::isEnabled>("isEnabled")
        .Operation<&TargetShape::WrongPoseDropedVisaulFeedBack>("WrongPoseDropedVisaulFeedBack");
}

} // namespace figura
