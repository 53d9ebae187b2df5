/*
 * Holds a scene's audio backend, its registered sources and its running volume fades. PreUpdate
 * advances the backend before the sources, so they see which voices have ended. Update then steps
 * the fades, which write to the sources' volume, runs the completions and last pushes the volumes
 * to the voices. FadeIn, FadeOutAndStop and CrossFade are built on FadeVolume, which keeps at most
 * one fade per source. Sources are raw pointers that must be removed before they die, while fades
 * hold a ComponentRef that is looked up at each step.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/assets/Assets.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/MixerBackend.h"
#include "engine/audio/SilentBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

#include <algorithm>
#include <cmath>

namespace figura::engine {

AudioSystem::AudioSystem(std::unique_ptr<IAudioBackend> b, Assets* assets) : backend(std::move(b)) {
    FIGURA_ASSERT(backend != nullptr, "AudioSystem needs a backend");
    if (!backend) backend = std::make_shared<SilentBackend>();
    if (assets) RegisterLoader(*assets);
}

AudioSystem::~AudioSystem() {
    // Sources may outlive the system. With a null pointer their Stop and OnDisable return early
    // instead of reaching a destroyed object.
    for (AudioSource* s : sources) s->system = nullptr;
}

std::unique_ptr<IAudioBackend> AudioSystem::CreateBackend(bool silent) {
    if (silent) return std::make_unique<SilentBackend>();
    std::string error;
    if (auto mixer = MixerBackend::Open(error)) return mixer;
    Log::Warn("no audio device ({}); sound is silent", error);
    return std::make_unique<SilentBackend>();
}

void AudioSystem::RegisterLoader(Assets& assets) {
    // the loader may outlive this system inside the asset cache's owner; it holds the backend weakly
    std::weak_ptr<IAudioBackend> weak = backend;
    assets.RegisterLoader<AudioClip>([weak](Assets& a, std::string_view path) -> AudioClipPtr {
        auto b = weak.lock();
        if (!b) {
            Log::Warn("{}: the audio system is gone; sound not loaded", path);
            return nullptr;
        }
        const auto file = a.Resolve(path, {".wav", ".ogg"});
        if (!file) {
            Log::Warn("{}: sound not found (.wav or .ogg); plays nothing", path);
            return nullptr;
        }
        return b->LoadClip(*file, path);
    });
}

SilentBackend* AudioSystem::Silent() { return dynamic_cast<SilentBackend*>(backend.get()); }

void AudioSystem::Add(AudioSource& source) {
    // The pointer doubles as the membership mark, so a source added by both Play and OnEnable is
    // listed, and advanced, once.
    if (source.system == this) return;
    source.system = this;
    sources.push_back(&source);
}

void AudioSystem::Remove(AudioSource& source) {
    std::erase(sources, &source);
    source.system = nullptr;
}

void AudioSystem::PreUpdate(Scene& scene) {
    const float dt = scene.clock.DeltaTime();
    backend->Advance(dt);
    for (AudioSource* s : sources) s->Advance(*backend, dt);
}

FadeId AudioSystem::FadeVolume(AudioSource& source, float target, float seconds, std::function<void()> onComplete) {
    const ComponentRef<AudioSource> ref(&source);
    // Ids are gathered first and destroyed after the walk, so the pool does not change while it is
    // being iterated.
    std::vector<FadeId> replaced;
    fades.ForEach([&](FadeId id, Fade& f) {
        if (f.source == ref) replaced.push_back(id);
    });
    for (FadeId id : replaced) fades.Destroy(id);
    Fade f;
    f.source = ref;
    f.from = std::isfinite(source.volume) ? source.volume : 0.0f;
    f.to = std::isfinite(target) ? std::clamp(target, 0.0f, 1.0f) : 0.0f;
    // Negative or non-finite times become 0, and such a fade finishes in the next Update that
    // steps it.
    f.duration = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
    f.onComplete = std::move(onComplete);
    return fades.Create(std::move(f));
}

FadeId AudioSystem::FadeIn(AudioSource& source, AudioClipPtr clip, float seconds, float target) {
    // Set before Play, which reads the volume when it starts the voice; otherwise the clip would
    // begin at the old loudness.
    source.volume = 0.0f;
    if (clip) source.clip = std::move(clip);
    source.Play();
    return FadeVolume(source, target, seconds);
}

FadeId AudioSystem::FadeOutAndStop(AudioSource& source, float seconds) {
    // Taken before the fade begins to lower the volume.
    const float restore = source.volume;
    const ComponentRef<AudioSource> ref(&source);
    return FadeVolume(source, 0.0f, seconds, [ref, restore] {
        if (AudioSource* s = ref.Get()) {
            // Stopping first means that no voice is left to sound at the restored volume.
            s->Stop();
            s->volume = restore;
        }
    });
}

FadeId AudioSystem::CrossFade(AudioSource& source, AudioClipPtr clip, float seconds, float target) {
    const float half = std::isfinite(seconds) ? std::max(seconds, 0.0f) * 0.5f : 0.0f;
    // With 2 seconds each half lasts 1, so a source that is not playing fades in over 1 second. A
    // paused source also takes this branch, and the Play inside FadeIn ends its paused voice.
    if (!source.IsPlaying()) return FadeIn(source, std::move(clip), half, target);
    const ComponentRef<AudioSource> ref(&source);
    // the second half is a fresh fade started from the first one's completion, so one id covers only the first
    return FadeVolume(source, 0.0f, half, [this, ref, clip = std::move(clip), half, target]() mutable {
        if (AudioSource* s = ref.Get()) FadeIn(*s, std::move(clip), half, target);
    });
}

// The completion is dropped uncalled, and the volume stays at the last value the fade wrote.
void AudioSystem::StopFade(FadeId fade) { fades.Destroy(fade); }

void AudioSystem::Update(Scene& scene, float dt) {
    (void)scene;
    std::vector<FadeId> done;
    fades.ForEach([&](FadeId id, Fade& f) {
        AudioSource* s = f.source.Get();
        if (!s) {
            done.push_back(id);
            f.onComplete = nullptr; // the source died: no completion
            return;
        }
        f.t += dt;
        // n frames of a float step must finish an n-frame fade, so the end has a sliver of tolerance
        const bool end = f.t >= f.duration - 1e-4;
        // A duration of 0 always counts as ended, so the division never sees it.
        const float k = end ? 1.0f : std::clamp(static_cast<float>(f.t / f.duration), 0.0f, 1.0f);
        // Fading from 1 to 0 over 2 seconds, t = 0.5 gives k = 0.25 and a volume of 0.75. The last
        // step writes the target itself, free of rounding.
        s->volume = k >= 1.0f ? f.to : f.from + (f.to - f.from) * k;
        if (k >= 1.0f) done.push_back(id);
    });
    // completions may start new fades, so they run after the pool walk
    std::vector<std::function<void()>> completions;
    for (FadeId id : done) {
        // The callback is moved out before Destroy discards the fade that holds it. By the time it
        // runs, its own fade is gone, so a new fade on the same source has nothing old to replace.
        if (Fade* f = fades.Get(id); f && f->onComplete) completions.push_back(std::move(f->onComplete));
        fades.Destroy(id);
    }
    for (auto& c : completions) c();
    // Runs after the completions so that volumes they set reach the voices in the same frame.
    for (AudioSource* s : sources) s->SyncVolume(*backend);
}

} // namespace figura::engine
