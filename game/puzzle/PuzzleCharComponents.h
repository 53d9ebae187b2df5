#pragma once

namespace figura {

namespace engine {
class Assets;
class ComponentRegistry;
} // namespace engine

/// "CharController", "GrabAndMove", "ItemHolding", "DragTresholdUtil".
void RegisterPuzzleCharComponents(engine::ComponentRegistry& registry);
/// Character data assets ("Chars/Data/Boy_L1"), loaded once per run. Level loading registers it on demand
/// too, so calling this is optional.
void RegisterPuzzleCharLoaders(engine::Assets& assets);

} // namespace figura
