#include "game/select/SelectComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "game/select/ListLevel.h"
#include "game/select/RateController.h"

namespace figura {

void RegisterSelectComponents(engine::ComponentRegistry& registry) {
    registry.Register<ListLevel>("ListLevel");
    registry.Register<RateController>("RateController");
}

} // namespace figura
