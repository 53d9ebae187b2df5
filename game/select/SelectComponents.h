#pragma once

namespace figura::engine {
class ComponentRegistry;
}

namespace figura {

/// ListLevel and its cell views, InputManager, RateController.
void RegisterSelectComponents(engine::ComponentRegistry& registry);

} // namespace figura
