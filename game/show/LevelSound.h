#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace figura {

namespace engine {
class AudioSource;
template <class T> class ComponentBindings;
} // namespace engine

/// A level's own win and lose clips, played on the audio source of its own object (taken when it starts).
/// Bound to events of the level resource; plays only while the sound-effects switch is on.
class LevelSound final : public engine::Component {
public:
    engine::ComponentRef<engine::AudioSource> audioSource;
    engine::AudioClipPtr winSound;
    engine::AudioClipPtr loseSound;

    void Start() override;
    void PlayWinSound();
    void PlayLoseSound();

    static void RegisterBindings(engine::ComponentBindings<LevelSound>& b);

private:
    void PlayOnLevelSource(const engine::AudioClipPtr& clip);
};

} // namespace figura
