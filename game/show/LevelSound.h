#pragma once

#include "engine/core/Component.h"
#include "engine/audio/AudioClip.h"

namespace figura::engine {
class AudioSource;
}

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
}

/// A level's own win and lose clips, played on an audio source of the level object.
class LevelSound final : public engine::Component {
public:
    engine::ComponentRef<engine::AudioSource> audioSource;
    engine::AudioClipPtr winSound;
    engine::AudioClipPtr loseSound;

    void PlayWinSound();
    void PlayLoseSound();

    static void RegisterBindings(engine::ComponentBindings<LevelSound>& b);
};

} // namespace figura
