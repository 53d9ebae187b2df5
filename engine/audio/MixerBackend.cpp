/*
 * Plays each voice on an SDL_mixer channel. Each voice stores its channel number, and channelOwner
 * stores, per channel, the id of the voice that started there last. Start makes this pair; Stop,
 * Advance and the reuse of a channel in Start break it, which turns the old id stale. Clips share
 * ownership of the device with the backend, so the mixer stays open until the last decoded chunk
 * is freed.
 */
#include "engine/audio/MixerBackend.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace figura::engine {

namespace {
constexpr int FREQUENCY = 44100;
// Sample frames per mix: 1024 / 44100 is about 23 ms, the step in which starts and volume changes
// become audible.
constexpr int CHUNK_SIZE = 1024;
constexpr int FIRST_CHANNELS = 32;
constexpr int MAX_CHANNELS = 256;

// Maps 0..1 to the mixer's 0..128, rounding to nearest: 0.5 gives 64, 0.3 gives 38 (from 38.4).
// Values outside the range are clamped.
int MixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }
} // namespace

/// The open SDL audio subsystem and mixer; closed when the backend and every clip it decoded are gone.
class MixerDevice {
public:
    bool Open(std::string& error) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return false;
        }
        // Each flag is set once its step is done, so after a failure halfway the destructor undoes
        // just the steps that were reached.
        sdlAudio = true;
        Mix_Init(MIX_INIT_OGG); // OGG may still load if this fails; the decode reports it
        mixInit = true;
        if (Mix_OpenAudio(FREQUENCY, MIX_DEFAULT_FORMAT, 2, CHUNK_SIZE) != 0) {
            error = Mix_GetError();
            return false;
        }
        open = true;
        Mix_AllocateChannels(FIRST_CHANNELS);
        return true;
    }
    // Closes in the reverse order of Open; channels are halted first so nothing plays while the
    // mixer goes down.
    ~MixerDevice() {
        if (open) {
            Mix_HaltChannel(-1);
            Mix_CloseAudio();
        }
        if (mixInit) Mix_Quit();
        if (sdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

private:
    bool sdlAudio = false;
    bool mixInit = false;
    bool open = false;
};

std::unique_ptr<MixerBackend> MixerBackend::Open(std::string& error) {
    auto device = std::make_shared<MixerDevice>();
    if (!device->Open(error)) return nullptr;
    return std::unique_ptr<MixerBackend>(new MixerBackend(std::move(device)));
}

MixerBackend::MixerBackend(std::shared_ptr<MixerDevice> dev) : device(std::move(dev)) {
    // Must match the channel count that MixerDevice::Open allocated, since the vector is indexed
    // by channel number.
    channelOwner.resize(FIRST_CHANNELS);
}

// Clips still held elsewhere keep the device open, so without this halt their sounds would play on
// after the backend is gone.
MixerBackend::~MixerBackend() { Mix_HaltChannel(-1); }

AudioClipPtr MixerBackend::LoadClip(const std::filesystem::path& file, std::string_view name) {
    // the decoder accepts many damaged headers silently, and trusts the sizes they state
    std::string why;
    const auto probed = AudioClip::ProbeLength(file, &why, true);
    if (!probed) {
        Log::Warn("{}: not a readable WAV or OGG sound ({}); plays nothing", name, why);
        return nullptr;
    }
    Mix_Chunk* raw = Mix_LoadWAV(file.string().c_str());
    if (!raw) {
        Log::Warn("{}: sound could not be decoded ({}); plays nothing", name, Mix_GetError());
        return nullptr;
    }
    // the decoder converts to the device's format in a buffer sized for the largest conversion and keeps it
    // whole: about twice the samples, for every sound of the game, all held from the start
    if (raw->allocated && raw->abuf && raw->alen > 0)
        if (void* fitted = SDL_realloc(raw->abuf, raw->alen)) raw->abuf = static_cast<Uint8*>(fitted);
    // The deleter holds the device, so Mix_FreeChunk runs before the mixer can close, even when
    // the clip outlives the backend.
    std::shared_ptr<MixerDevice> keep = device;
    std::shared_ptr<void> samples(raw, [keep](void* p) { Mix_FreeChunk(static_cast<Mix_Chunk*>(p)); });

    return std::make_shared<const AudioClip>(std::string(name), *probed, std::move(samples));
}

VoiceId MixerBackend::Start(const VoiceDesc& desc) {
    // The samples are untyped; the cast holds because LoadClip above stores a Mix_Chunk. A clip
    // from the silent backend carries a length but no samples.
    auto* chunk = static_cast<Mix_Chunk*>(desc.clip->Samples().get());
    if (!chunk) {
        if (!reportedNoSamples)
            Log::Warn("{}: clip has no decoded samples for the mixer; not played", desc.clip->Name());
        reportedNoSamples = true;
        return {};
    }
    // Channel -1 asks for the first free one; the loop count is -1 for endless and 0 for playing
    // once.
    int channel = Mix_PlayChannel(-1, chunk, desc.loop ? -1 : 0);
    // The pool doubles on demand, 32 to 64 to 128 to 256. At 256 the sound is refused with a null
    // id, and the reason is logged once per backend.
    if (channel < 0 && static_cast<int>(channelOwner.size()) < MAX_CHANNELS) {
        // every channel busy: grow the pool rather than drop the sound
        const int more = std::min(MAX_CHANNELS, static_cast<int>(channelOwner.size()) * 2);
        Mix_AllocateChannels(more);
        channelOwner.resize(static_cast<size_t>(more));
        channel = Mix_PlayChannel(-1, chunk, desc.loop ? -1 : 0);
    }
    if (channel < 0) {
        if (!reportedPlayError) Log::Warn("{}: could not play ({})", desc.clip->Name(), Mix_GetError());
        reportedPlayError = true;
        return {};
    }
    // A channel keeps the volume of its previous sound, so it is set on every start.
    Mix_Volume(channel, MixVolume(desc.volume));
    if (static_cast<size_t>(channel) >= channelOwner.size()) channelOwner.resize(static_cast<size_t>(channel) + 1);
    // The mixer may reuse a channel before Advance has seen its sound end. Dropping the old voice
    // here keeps its id from controlling the new sound.
    voices.Destroy(channelOwner[static_cast<size_t>(channel)]); // the channel's previous sound has ended
    // Voice::paused stays false, so SetSuspended(false) will resume this channel.
    if (suspended) Mix_Pause(channel);
    const VoiceId id = voices.Create(Voice{channel, false});
    channelOwner[static_cast<size_t>(channel)] = id;
    return id;
}

// Gives -1 for a stale id, which the callers turn into a no-op or false.
int MixerBackend::ChannelOf(VoiceId voice) const {
    const Voice* v = voices.Get(voice);
    return v ? v->channel : -1;
}

void MixerBackend::Stop(VoiceId voice) {
    const int ch = ChannelOf(voice);
    if (ch < 0) return;
    Mix_HaltChannel(ch);
    channelOwner[static_cast<size_t>(ch)] = {};
    voices.Destroy(voice);
}

void MixerBackend::SetVolume(VoiceId voice, float volume) {
    if (const int ch = ChannelOf(voice); ch >= 0) Mix_Volume(ch, MixVolume(volume));
}

void MixerBackend::SetPaused(VoiceId voice, bool paused) {
    Voice* v = voices.Get(voice);
    if (!v || v->channel < 0) return;
    // The flag is stored even during a suspension: unpausing then leaves the channel still, and
    // SetSuspended(false) resumes it.
    v->paused = paused;
    if (paused) Mix_Pause(v->channel);
    else if (!suspended) Mix_Resume(v->channel);
}

void MixerBackend::SetSuspended(bool s) {
    if (s == suspended) return;
    suspended = s;
    voices.ForEach([&](VoiceId, Voice& v) {
        if (v.channel < 0 || v.paused) return;
        if (s) Mix_Pause(v.channel);
        else Mix_Resume(v.channel);
    });
}

// Mix_Playing also counts paused channels, so the pause state is asked separately; IsAlive relies
// on that same behaviour.
bool MixerBackend::IsPlaying(VoiceId voice) const {
    const int ch = ChannelOf(voice);
    return ch >= 0 && !suspended && Mix_Playing(ch) != 0 && Mix_Paused(ch) == 0;
}

bool MixerBackend::IsAlive(VoiceId voice) const {
    const int ch = ChannelOf(voice);
    return ch >= 0 && Mix_Playing(ch) != 0;
}

void MixerBackend::Advance(float dt) {
    (void)dt;
    // drop voices whose channel went quiet so their ids read as stale
    for (size_t ch = 0; ch < channelOwner.size(); ++ch) {
        if (voices.IsValid(channelOwner[ch]) && Mix_Playing(static_cast<int>(ch)) == 0) {
            voices.Destroy(channelOwner[ch]);
            channelOwner[ch] = {};
        }
    }
}

} // namespace figura::engine
