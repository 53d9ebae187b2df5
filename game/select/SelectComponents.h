#pragma once

namespace figura::engine {
class ComponentRegistry;
}

namespace figura {

/// ListLevel, RateController.
void RegisterSelectComponents(engine::ComponentRegistry& registry);

} // namespace figura
