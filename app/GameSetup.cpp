#include "app/GameSetup.h"

#include "engine/assets/ComponentRegistry.h"
#include "game/flow/FlowComponents.h"
#include "game/puzzle/CharController.h"
#include "game/puzzle/GrabAndMove.h"
#include "game/puzzle/ItemHolding.h"
#include "game/puzzle/TargetShape.h"
#include "game/select/SelectComponents.h"
#include "game/services/CrossAdsEvent.h"
#include "game/services/ServiceComponents.h"
#include "game/show/ShowComponents.h"

namespace figura {

void RegisterGame(engine::ComponentRegistry& registry) {
    RegisterFlowComponents(registry);
    registry.Register<CharController>("CharController");
    registry.Register<GrabAndMove>("GrabAndMove");
    registry.Register<ItemHolding>("ItemHolding");
    registry.Register<TargetShape>("TargetShape");
    RegisterShowComponents(registry);
    RegisterSelectComponents(registry);
    RegisterServiceComponents(registry);
    registry.Register<CrossAdsEvent>("CrossAdsEvent");
}

} // namespace figura
