#pragma once

namespace figura::engine {
class Assets;
class ComponentRegistry;
class Scene;
} // namespace figura::engine

namespace figura {

/// Every engine component type, by name.
void RegisterEngine(engine::ComponentRegistry& registry);
/// Every engine asset loader.
void RegisterEngineLoaders(engine::Assets& assets);
/// The engine systems between input and drawing (physics, tweens, audio, UI events).
void AddEngineSystems(engine::Scene& scene, bool headless);

} // namespace figura
