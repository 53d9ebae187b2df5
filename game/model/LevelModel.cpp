/*
 * Answers questions about the running level by asking the installed FlowModel afresh on each call.
 */
#include "game/model/LevelModel.h"

#include "engine/core/GameObject.h"

namespace figura {

LevelModel* LevelModel::InParents(const engine::GameObject& obj) { return obj.GetComponentInParent<LevelModel>(); }

LevelModel* LevelModel::Running() {
    const FlowModel* flow = FlowModel::Get();
    return flow ? flow->RunningLevel() : nullptr;
}

int LevelModel::Number() {
    const FlowModel* flow = FlowModel::Get();
    return flow ? flow->LevelNumber() : 0;
}

engine::ComponentRef<engine::Component> LevelModel::Controller() {
    const FlowModel* flow = FlowModel::Get();
    // The pointer becomes a ComponentRef on return, so null from either side gives an empty
    // reference.
    return flow ? flow->ControllerComponent() : nullptr;
}

} // namespace figura
