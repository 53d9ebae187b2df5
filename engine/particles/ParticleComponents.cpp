/*
 * Makes the ParticleSystem class known to a component registry under the name "ParticleSystem".
 */
#include "engine/particles/ParticleComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/particles/ParticleSystem.h"

namespace figura::engine {

void RegisterParticleComponents(ComponentRegistry& registry) { registry.Register<ParticleSystem>("ParticleSystem"); }

} // namespace figura::engine
