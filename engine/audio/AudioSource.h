#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/IAudioBackend.h"
#include "engine/core/Component.h"

#include <vector>

namespace figura::engine {

class AudioSystem;
template <class T> class ComponentBindings;

/// Plays clips from an object: one main voice (Play/Stop/Pause, loop) and any number of overlapping one-shots.
/// Needs an AudioSystem on the scene; disabling or destroying the object stops everything it plays.
class AudioSource final : public Component {
public:
    AudioClipPtr clip;   ///< main clip; may be null (Play does nothing)
    float volume = 1.0f; ///< 0..1; read every frame, so fades may write it
    bool loop = false;
    bool mute = false;       ///< keeps playing at volume 0
    bool playOnAwake = true; ///< plays `clip` whenever the source becomes enabled

    /// Starts `clip` from the beginning (restarts it when already playing).
    void Play();
    /// Stops the main voice and every one-shot.
    void Stop();
    void Pause();
    void UnPause();
    /// Plays `shot` once at volume × volumeScale, overlapping whatever plays. A null clip does nothing.
    void PlayOneShot(const AudioClipPtr& shot, float volumeScale = 1.0f);

    /// The main voice sounds (false while paused).
    [[nodiscard]] bool IsPlaying() const;
    [[nodiscard]] bool IsPaused() const { return paused && voice; }
    /// Seconds into the main clip (wraps when looping).
    [[nodiscard]] float PlaybackTime() const { return playbackTime; }
    /// One-shots of this source still sounding.
    [[nodiscard]] size_t OneShotCount() const { return oneShots.size(); }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void RegisterBindings(ComponentBindings<AudioSource>& b);

private:
    friend class AudioSystem;
    struct Shot {
        VoiceId voice;
        float scale = 1.0f;
    };
    [[nodiscard]] AudioSystem* System();
    [[nodiscard]] float EffectiveVolume() const;
    /// Called by the system at the start of each frame, after the backend advanced.
    void Advance(IAudioBackend& backend, float dt);
    /// Pushes volume and mute changes to the voices.
    void SyncVolume(IAudioBackend& backend);
    void StopAll();

    AudioSystem* system = nullptr; // set while registered (enabled)
    VoiceId voice;
    std::vector<Shot> oneShots;
    float playbackTime = 0.0f;
    float appliedVolume = -1.0f;
    bool paused = false;
    bool playing = false; // mirrors IsPlaying for inspection
    bool reportedNoSystem = false;
};

} // namespace figura::engine
