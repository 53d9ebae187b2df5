#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/IAudioBackend.h"
#include "engine/core/Component.h"
#include "engine/core/SceneSystem.h"

#include <functional>
#include <memory>
#include <vector>

namespace figura::engine {

class Assets;
class AudioSource;
class SilentBackend;

struct FadeTag {};
/// A running volume fade; stale once it completes or is stopped.
using FadeId = Handle<FadeTag>;

/// The scene's audio: owns the backend, advances every enabled AudioSource each frame and runs volume fades
/// on the game clock. Main thread only.
class AudioSystem final : public SceneSystem {
public:
    /// `assets` (may be null) gets the AudioClip loader ("Sounds/win" finds Sounds/win.wav or .ogg).
    explicit AudioSystem(std::unique_ptr<IAudioBackend> backend, Assets* assets = nullptr);
    ~AudioSystem() override;

    /// The silent backend when `silent`, else the mixer; a missing device falls back to silent with one line.
    [[nodiscard]] static std::unique_ptr<IAudioBackend> CreateBackend(bool silent);

    /// Registers the AudioClip loader on `assets`; loads go through this system's backend.
    void RegisterLoader(Assets& assets);

    [[nodiscard]] IAudioBackend& Backend() { return *backend; }
    /// The backend if it is the silent one (tests read its record), else null.
    [[nodiscard]] SilentBackend* Silent();

    /// Moves the source's volume linearly from its current value to `target` over `seconds` (game time); a
    /// new fade on the same source replaces the running one, whose completion is then dropped. `onComplete`
    /// runs after the last step; never when the source dies first.
    FadeId FadeVolume(AudioSource& source, float target, float seconds, std::function<void()> onComplete = {});
    /// Volume 0, `clip` (when not null) from the start, then a fade up to `target`.
    FadeId FadeIn(AudioSource& source, AudioClipPtr clip, float seconds, float target = 1.0f);
    /// Fades to 0, stops, and puts the volume back to where it was.
    FadeId FadeOutAndStop(AudioSource& source, float seconds);
    /// Fades what plays out over half of `seconds`, switches to `clip` and fades it in to `target` over the
    /// other half. A silent source only fades in.
    FadeId CrossFade(AudioSource& source, AudioClipPtr clip, float seconds, float target = 1.0f);
    void StopFade(FadeId fade);
    [[nodiscard]] bool IsFading(FadeId fade) const { return fades.IsValid(fade); }

    void PreUpdate(Scene& scene) override;
    void Update(Scene& scene, float dt) override;

private:
    friend class AudioSource;
    struct Fade {
        ComponentRef<AudioSource> source;
        float from = 0.0f;
        float to = 0.0f;
        float duration = 0.0f;
        double t = 0.0;
        std::function<void()> onComplete;
    };
    void Add(AudioSource& source);
    void Remove(AudioSource& source);

    std::shared_ptr<IAudioBackend> backend;
    std::vector<AudioSource*> sources; // enabled sources, in enable order; each removes itself on disable
    HandlePool<Fade, FadeTag> fades;
};

} // namespace figura::engine
