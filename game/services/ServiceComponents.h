#pragma once

namespace figura::engine {
class ComponentRegistry;
}

namespace figura {

/// Registers the service components (Bridge, ...) with their configured fields and operations.
void RegisterServiceComponents(engine::ComponentRegistry& registry);

} // namespace figura
