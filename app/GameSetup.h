#pragma once

namespace figura::engine {
class ComponentRegistry;
}

namespace figura {

/// Every game component type, by name.
void RegisterGame(engine::ComponentRegistry& registry);

} // namespace figura
