#include "game/services/ServiceComponents.h"

#include "game/services/Bridge.h"

#include "engine/assets/ComponentRegistry.h"

namespace figura {

void RegisterServiceComponents(engine::ComponentRegistry& registry) { registry.Register<Bridge>("Bridge"); }

} // namespace figura
