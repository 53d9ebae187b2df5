#include "game/services/ServiceComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "game/services/AdsManager.h"
#include "game/services/Bridge.h"

namespace figura {

void RegisterServiceComponents(engine::ComponentRegistry& registry) {
    registry.Register<Bridge>("Bridge");
    registry.Register<AdsManager>("AdsManager");
}

} // namespace figura
