/*
 * Plays one main voice and a list of one-shots through the backend of the scene's AudioSystem.
 * Enabling adds the source to the system, which then calls Advance at the start of a frame to drop
 * ended voices and move the playback time, and SyncVolume after the fades to pass on volume
 * changes. The backend is reached through the system pointer, so voices must be stopped before the
 * source is removed. The voice handle and the paused and playing flags describe one state and have
 * to change together.
 */
#include "engine/audio/AudioSource.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

#include <algorithm>
#include <cmath>

namespace figura::engine {

AudioSystem* AudioSource::System() {
    if (system) return system;
    // Play from another component's Awake may come before our OnEnable registered us
    if (auto* sys = GetScene().GetSystem<AudioSystem>(); sys && IsActiveAndEnabled()) {
        // Add sets the system pointer returned below. When OnEnable adds the source later, Add
        // finds it registered and does nothing.
        sys->Add(*this);
        return system;
    }
    // The flag is never cleared, so a source played every frame warns once and not every time.
    if (!reportedNoSystem) Log::Warn("AudioSource on \"{}\": the scene has no audio system; silent", Owner().Name());
    reportedNoSystem = true;
    return nullptr;
}

float AudioSource::EffectiveVolume() const {
    // clamp would let NaN through to the backend; any non-finite volume counts as silence.
    if (mute || !std::isfinite(volume)) return 0.0f;
    return std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::Play() {
    if (!IsActiveAndEnabled()) {
        Log::Debug("AudioSource on \"{}\" is disabled; Play ignored", Owner().Name());
        return;
    }
    AudioSystem* sys = System();
    if (!sys) return;
    IAudioBackend& backend = sys->Backend();
    // Only the main voice is replaced; one-shots play on. This comes before the null clip test, so
    // Play without a clip still ends the current voice.
    backend.Stop(voice);
    voice = {};
    paused = false;
    playbackTime = 0.0f;
    playing = false;
    if (!clip) return;
    VoiceDesc desc;
    desc.clip = clip;
    desc.volume = EffectiveVolume();
    desc.loop = loop;
    desc.source = Owner().Name();
    desc.startTime = GetScene().clock.Time();
    voice = backend.Start(desc);
    // Remembers what the voice started with, so SyncVolume sends nothing until the volume really
    // changes.
    appliedVolume = desc.volume;
    playing = static_cast<bool>(voice);
}

void AudioSource::Stop() {
    if (!system) return;
    StopAll();
}

void AudioSource::StopAll() {
    if (!system) return;
    IAudioBackend& backend = system->Backend();
    backend.Stop(voice);
    for (const Shot& s : oneShots) backend.Stop(s.voice);
    voice = {};
    oneShots.clear();
    paused = false;
    playing = false;
    playbackTime = 0.0f;
}

void AudioSource::Pause() {
    // Acts on the main voice alone; one-shots keep sounding.
    if (!system || !voice || paused) return;
    system->Backend().SetPaused(voice, true);
    paused = true;
    playing = false;
}

void AudioSource::UnPause() {
    if (!system || !voice || !paused) return;
    system->Backend().SetPaused(voice, false);
    paused = false;
    playing = true;
}

void AudioSource::PlayOneShot(const AudioClipPtr& shot, float volumeScale) {
    if (!shot) return;
    if (!IsActiveAndEnabled()) {
        Log::Debug("AudioSource on \"{}\" is disabled; PlayOneShot ignored", Owner().Name());
        return;
    }
    AudioSystem* sys = System();
    if (!sys) return;
    const float scale = std::isfinite(volumeScale) ? std::clamp(volumeScale, 0.0f, 1.0f) : 0.0f;
    VoiceDesc desc;
    desc.clip = shot;
    desc.volume = EffectiveVolume() * scale;
    desc.oneShot = true;
    desc.source = Owner().Name();
    desc.startTime = GetScene().clock.Time();
    // The scale is stored because SyncVolume recomputes the product later: volume 0.5 at scale 0.5
    // plays at 0.25. An empty id is not kept.
    if (VoiceId id = sys->Backend().Start(desc)) oneShots.push_back({id, scale});
}

bool AudioSource::IsPlaying() const { return system && !paused && system->Backend().IsPlaying(voice); }

void AudioSource::Advance(IAudioBackend& backend, float dt) {
    std::erase_if(oneShots, [&](const Shot& s) { return !backend.IsAlive(s.voice); });
    if (!voice) return;
    if (!backend.IsAlive(voice)) {
        voice = {};
        paused = false;
        playing = false;
        // A voice that ended by itself leaves the time at the clip's end, whereas StopAll sets it
        // back to 0.
        playbackTime = clip ? static_cast<float>(clip->Length()) : 0.0f;
        return;
    }
    if (paused) return;
    playbackTime += dt;
    if (clip && clip->Length() > 0.0) {
        const auto len = static_cast<float>(clip->Length());
        // In a 2 second clip, 1.9 + 0.2 wraps to about 0.1 when looping and stops at 2.0
        // otherwise.
        playbackTime = loop ? std::fmod(playbackTime, len) : std::min(playbackTime, len);
    }
}

void AudioSource::SyncVolume(IAudioBackend& backend) {
    const float v = EffectiveVolume();
    if (v == appliedVolume) return;
    appliedVolume = v;
    backend.SetVolume(voice, v);
    for (const Shot& s : oneShots) backend.SetVolume(s.voice, v * s.scale);
}

void AudioSource::OnEnable() {
    // Comes before Play so that the source is already registered when Play asks for the system.
    if (auto* sys = GetScene().GetSystem<AudioSystem>()) sys->Add(*this);
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    // Must come before Remove, which clears the system pointer that StopAll needs to reach the
    // backend.
    StopAll();
    if (system) system->Remove(*this);
}

// Harmless after an earlier OnDisable: the system pointer is then null and both steps are skipped.
void AudioSource::OnDestroy() { OnDisable(); }

void AudioSource::RegisterBindings(ComponentBindings<AudioSource>& b) {
    b.Field<&AudioSource::clip>("clip")
        .Field<&AudioSource::volume>("volume")
        .Field<&AudioSource::loop>("loop")
        .Field<&AudioSource::mute>("mute")
        .Field<&AudioSource::playOnAwake>("playOnAwake")
        .State<&AudioSource::playbackTime>("time")
        .State<&AudioSource::playing>("isPlaying")
        .Operation<&AudioSource::Play>("Play")
        .Operation<&AudioSource::Stop>("Stop")
        .Operation<&AudioSource::Pause>("Pause")
        .Operation<&AudioSource::UnPause>("UnPause");
}

} // namespace figura::engine
