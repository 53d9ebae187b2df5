#pragma once

namespace figura::engine {

class ComponentRegistry;

/// Registers "ParticleSystem" with its configured fields and operations.
void RegisterParticleComponents(ComponentRegistry& registry);

} // namespace figura::engine
