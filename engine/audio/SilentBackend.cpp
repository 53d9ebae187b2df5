/*
 * Simulates playback without a device: Start appends a PlayRecord to the log and creates a voice
 * that Advance ages by the frame time. The voice finds its record through an absolute index, so
 * clearing the log does not upset voices still alive. Stop and Advance mark how a sound ended,
 * then destroy the voice.
 */
#include "engine/audio/SilentBackend.h"

#include "engine/core/Log.h"

namespace figura::engine {

AudioClipPtr SilentBackend::LoadClip(const std::filesystem::path& file, std::string_view name) {
    std::string why;
    const auto length = AudioClip::ProbeLength(file, &why);
    if (!length) {
        Log::Warn("{}: not a readable WAV or OGG sound ({}); plays nothing", name, why);
        return nullptr;
    }
    // Carries the probed length only, without samples; Advance needs nothing more to end the
    // voice.
    return std::make_shared<const AudioClip>(std::string(name), *length);
}

VoiceId SilentBackend::Start(const VoiceDesc& desc) {
    PlayRecord r;
    r.clip = desc.clip->Name();
    r.source = desc.source;
    r.startTime = desc.startTime;
    r.volume = r.currentVolume = desc.volume;
    r.loop = desc.loop;
    r.oneShot = desc.oneShot;
    log.push_back(std::move(r));
    Voice v;
    // Counts cleared records too: with 3 dropped and 1 in the log this is 3, and RecordOf finds
    // log[0]. After another ClearLog, dropped is 4 and RecordOf gives null.
    v.record = dropped + log.size() - 1;
    v.length = desc.clip->Length();
    v.volume = desc.volume;
    v.loop = desc.loop;
    return voices.Create(v);
}

void SilentBackend::Stop(VoiceId voice) {
    Voice* v = voices.Get(voice);
    if (!v) return;
    if (PlayRecord* r = RecordOf(*v)) r->stopped = true;
    voices.Destroy(voice);
}

void SilentBackend::SetVolume(VoiceId voice, float volume) {
    Voice* v = voices.Get(voice);
    if (!v) return;
    v->volume = volume;
    if (PlayRecord* r = RecordOf(*v)) r->currentVolume = volume;
}

void SilentBackend::SetPaused(VoiceId voice, bool paused) {
    if (Voice* v = voices.Get(voice)) v->paused = paused;
}

bool SilentBackend::IsPlaying(VoiceId voice) const {
    const Voice* v = voices.Get(voice);
    return v && !v->paused && !suspended;
}

// Voices keep their own paused flags, so a resume needs no pass over them.
void SilentBackend::SetSuspended(bool s) { suspended = s; }

void SilentBackend::Advance(float dt) {
    if (suspended) return;
    // Ids are gathered first so the pool does not change while ForEach walks it.
    std::vector<VoiceId> finished;
    voices.ForEach([&](VoiceId id, Voice& v) {
        if (v.paused) return;
        v.elapsed += dt;
        // a tiny tolerance so n frames of a float step end an n-frame clip on the n-th frame
        if (!v.loop && v.elapsed >= v.length - 1e-6) finished.push_back(id);
    });
    for (VoiceId id : finished) {
        // The record is reached through the voice, so it is marked before the voice is destroyed.
        if (const Voice* v = voices.Get(id))
            if (PlayRecord* r = RecordOf(*v)) r->ended = true;
        voices.Destroy(id);
    }
}

std::vector<std::string> SilentBackend::PlayedClips() const {
    std::vector<std::string> out;
    out.reserve(log.size());
    for (const auto& r : log) out.push_back(r.clip);
    return out;
}

float SilentBackend::VolumeOf(VoiceId voice) const {
    const Voice* v = voices.Get(voice);
    return v ? v->volume : -1.0f;
}

} // namespace figura::engine
