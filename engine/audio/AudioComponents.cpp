/*
 * Registers AudioSource with the given component registry under the name "AudioSource".
 */
#include "engine/audio/AudioComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/audio/AudioSource.h"

namespace figura::engine {

void RegisterAudioComponents(ComponentRegistry& registry) { registry.Register<AudioSource>("AudioSource"); }

} // namespace figura::engine
