#include "game/services/ServiceComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "game/services/Bridge.h"
#include "game/services/ServicesManager.h"

namespace figura {

void RegisterServiceComponents(engine::ComponentRegistry& registry) {
    registry.Register<Bridge>("Bridge");
    registry.Register<ServicesManager>("ServicesManager");
}

} // namespace figura
