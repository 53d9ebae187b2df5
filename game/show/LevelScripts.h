#pragma once

namespace figura {

namespace engine {
class ComponentRegistry;
}

/// The small scripted touches of single levels: delayed spawners, placement watchers, the spider, bonus
/// spots and their variants' visit record, the win firework, the sprite swap, the frame-rate read-out and the
/// tutorial checker.
void RegisterLevelScripts(engine::ComponentRegistry& registry);

} // namespace figura
