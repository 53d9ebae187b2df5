#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Handle.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace figura::engine {

struct VoiceTag {};
/// One playing sound inside a backend; stale once the sound ends or is stopped.
using VoiceId = Handle<VoiceTag>;

/// What to start playing.
struct VoiceDesc {
    AudioClipPtr clip;   ///< never null
    float volume = 1.0f; ///< 0..1
    bool loop = false;
    bool oneShot = false;   ///< started through PlayOneShot (for the record)
    std::string source;     ///< name of the object that plays it (for the record)
    double startTime = 0.0; ///< game seconds (for the record)
};

/// The device side of audio: the SDL_mixer backend in a window, the silent one headless. Main thread only.
/// Validation lives in AudioSource; a backend trusts its arguments except for stale voice ids (no-ops).
class IAudioBackend {
public:
    virtual ~IAudioBackend() = default;
    [[nodiscard]] virtual std::string_view Name() const = 0;
    /// Decodes (or probes) a resolved file; null with one log line when it cannot.
    virtual AudioClipPtr LoadClip(const std::filesystem::path& file, std::string_view name) = 0;
    virtual VoiceId Start(const VoiceDesc& desc) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    virtual void SetPaused(VoiceId voice, bool paused) = 0;
    /// True while the voice sounds; false when paused, ended, stopped or stale.
    [[nodiscard]] virtual bool IsPlaying(VoiceId voice) const = 0;
    /// True while the voice exists (playing or paused).
    [[nodiscard]] virtual bool IsAlive(VoiceId voice) const = 0;
    /// Holds every voice still (the game went to the background) or lets them go on where they were; a voice
    /// paused on its own stays paused. Voices started while suspended wait for the resume.
    virtual void SetSuspended(bool suspended) = 0;
    [[nodiscard]] virtual bool IsSuspended() const = 0;
    /// Once per frame with the frame's seconds, before sources read their voices.
    virtual void Advance(float dt) { (void)dt; }
};

} // namespace figura::engine
