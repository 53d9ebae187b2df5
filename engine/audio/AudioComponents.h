#pragma once

namespace figura::engine {

class ComponentRegistry;

/// Registers the audio module's components ("AudioSource") with their configured fields and operations.
void RegisterAudioComponents(ComponentRegistry& registry);

} // namespace figura::engine
