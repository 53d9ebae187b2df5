#pragma once

#include "engine/audio/IAudioBackend.h"

#include <memory>
#include <string>
#include <vector>

namespace figura::engine {

class MixerDevice;

/// SDL_mixer output: every voice (effects and music alike) plays on a mixer channel, so music fades are plain
/// volume changes. Clips are decoded whole into memory.
class MixerBackend final : public IAudioBackend {
public:
    /// Opens the audio device; null when there is none, with the reason in `error`.
    [[nodiscard]] static std::unique_ptr<MixerBackend> Open(std::string& error);
    ~MixerBackend() override;

    [[nodiscard]] std::string_view Name() const override { return "mixer"; }
    AudioClipPtr LoadClip(const std::filesystem::path& file, std::string_view name) override;
    VoiceId Start(const VoiceDesc& desc) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetPaused(VoiceId voice, bool paused) override;
    void SetSuspended(bool suspended) override;
    [[nodiscard]] bool IsSuspended() const override { return suspended; }
    [[nodiscard]] bool IsPlaying(VoiceId voice) const override;
    [[nodiscard]] bool IsAlive(VoiceId voice) const override;
    void Advance(float dt) override;

private:
    explicit MixerBackend(std::shared_ptr<MixerDevice> device);
    [[nodiscard]] int ChannelOf(VoiceId voice) const;

    struct Voice {
        int channel = -1;
        bool paused = false; ///< paused on its own, apart from a suspension
    };
    std::shared_ptr<MixerDevice> device; // clips share it, so their samples never outlive the device
    HandlePool<Voice, VoiceTag> voices;
    std::vector<VoiceId> channelOwner;
    bool suspended = false;
    bool reportedPlayError = false;
    bool reportedNoSamples = false;
};

} // namespace figura::engine
