#pragma once

namespace figura::engine {

class ComponentRegistry;

/// Registers the tween module's components (TweenAnimation) with their fields and operations.
void RegisterTweenComponents(ComponentRegistry& registry);

} // namespace figura::engine
