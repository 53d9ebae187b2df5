#pragma once

#include "engine/audio/IAudioBackend.h"

#include <string>
#include <vector>

namespace figura::engine {

/// One sound the silent backend "played".
struct PlayRecord {
    std::string clip;           ///< clip resource path
    std::string source;         ///< object name of the playing source
    double startTime = 0.0;     ///< game seconds
    float volume = 1.0f;        ///< volume at the start
    float currentVolume = 1.0f; ///< latest volume set while it played
    bool loop = false;
    bool oneShot = false;
    bool stopped = false; ///< stopped before its end
    bool ended = false;   ///< played to its end
};

/// No device: tracks what would play and advances each voice by the frame clock, so a clip ends after its
/// length. Tests read PlayedLog() to see which clips played, in order.
class SilentBackend final : public IAudioBackend {
public:
    [[nodiscard]] std::string_view Name() const override { return "silent"; }
    AudioClipPtr LoadClip(const std::filesystem::path& file, std::string_view name) override;
    VoiceId Start(const VoiceDesc& desc) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetPaused(VoiceId voice, bool paused) override;
    void SetSuspended(bool suspended) override;
    [[nodiscard]] bool IsSuspended() const override { return suspended; }
    [[nodiscard]] bool IsPlaying(VoiceId voice) const override;
    [[nodiscard]] bool IsAlive(VoiceId voice) const override { return voices.IsValid(voice); }
    void Advance(float dt) override;

    /// Every start, in order; valid until ClearLog.
    [[nodiscard]] const std::vector<PlayRecord>& PlayedLog() const { return log; }
    /// Just the clip names of PlayedLog.
    [[nodiscard]] std::vector<std::string> PlayedClips() const;
    void ClearLog() {
        dropped += log.size();
        log.clear();
    }
    /// Current volume of a live voice, or -1 when it is gone.
    [[nodiscard]] float VolumeOf(VoiceId voice) const;
    /// Voices alive right now (playing or paused).
    [[nodiscard]] size_t VoiceCount() const { return voices.Size(); }

private:
    struct Voice {
        size_t record = 0; ///< absolute index: position in log plus `dropped`
        double elapsed = 0.0;
        double length = 0.0;
        float volume = 1.0f;
        bool loop = false;
        bool paused = false;
    };
    HandlePool<Voice, VoiceTag> voices;
    std::vector<PlayRecord> log;
    size_t dropped = 0;
    bool suspended = false;

    PlayRecord* RecordOf(const Voice& v) { return v.record >= dropped ? &log[v.record - dropped] : nullptr; }
};

} // namespace figura::engine
