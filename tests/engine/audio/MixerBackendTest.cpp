/*
 * Runs the SDL_mixer backend directly, without a scene or an audio system: open it, load files
 * from a scratch folder, start and control a voice. The dummy driver is requested so that no sound
 * hardware is needed, and each test skips itself when the backend still cannot open. The second
 * test feeds it the shared set of damaged WAV headers and checks each refusal by its reason.
 */
#include "engine/audio/MixerBackend.h"

#include "TestSounds.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace figura::engine::test {
namespace {

// The zero passed to setenv keeps a driver that is already set in the environment.
TEST(MixerBackend, PlaysAGeneratedWavOnTheDummyDriver) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string error;
    auto mixer = MixerBackend::Open(error);
    if (!mixer) GTEST_SKIP() << "no SDL_mixer device here: " << error;

    const auto dir = MakeTempContent();
    WriteWav(dir / "Sounds" / "beep.wav", 0.5);
    AudioClipPtr clip = mixer->LoadClip(dir / "Sounds" / "beep.wav", "Sounds/beep");
    ASSERT_NE(clip, nullptr);
    EXPECT_NEAR(clip->Length(), 0.5, 1e-3);
    EXPECT_NE(clip->Samples(), nullptr);

    VoiceDesc desc;
    desc.clip = clip;
    desc.volume = 0.5f;
    const VoiceId voice = mixer->Start(desc);
    ASSERT_TRUE(voice);
    EXPECT_TRUE(mixer->IsPlaying(voice));
    mixer->SetVolume(voice, 0.2f);
    mixer->SetPaused(voice, true);
    // A paused voice is not playing but is still alive, so its id stays usable until Stop.
    EXPECT_FALSE(mixer->IsPlaying(voice));
    EXPECT_TRUE(mixer->IsAlive(voice));
    mixer->SetPaused(voice, false);
    mixer->Stop(voice);
    EXPECT_FALSE(mixer->IsAlive(voice));
    mixer->Stop(voice); // stale: no-op

    EXPECT_EQ(mixer->LoadClip(dir / "Sounds" / "none.wav", "Sounds/none"), nullptr);
    mixer.reset();
    clip.reset(); // the device closes with its last clip
    std::filesystem::remove_all(dir);
}

// the decoder itself took these; headless runs use the silent backend, so only this reaches it
TEST(MixerBackend, RefusesDamagedWavHeadersBeforeDecoding) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string error;
    auto mixer = MixerBackend::Open(error);
    if (!mixer) GTEST_SKIP() << "no SDL_mixer device here: " << error;
    const auto dir = MakeTempContent();
    for (const DamagedWav& w : DamagedWavs()) {
        const auto bytes = WavBytes(w.header);
        const auto file = dir / "Sounds" / (std::string(w.name) + ".wav");
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        LogCapture logs;
        EXPECT_EQ(mixer->LoadClip(file, w.name), nullptr) << w.name;
        EXPECT_EQ(logs.Count(w.why), 1u) << w.name;
    }
    // the decoder sizes its buffer from the stated length: 4 GB for this header
    auto cut = WavBytes({});
    // 12 bytes of RIFF header, 24 of format chunk and 4 of the data tag put the stated data length
    // at offset 40, so this raises it far above the 800 bytes that follow.
    cut[40] = cut[41] = cut[42] = 0xfe;
    std::ofstream(dir / "Sounds" / "cut.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(cut.data()), std::streamsize(cut.size()));
    LogCapture logs;
    // Loading for playback refuses data cut short, while AudioClip::ProbeLength accepts it and
    // measures what is there.
    EXPECT_EQ(mixer->LoadClip(dir / "Sounds" / "cut.wav", "cut"), nullptr);
    EXPECT_EQ(logs.Count("cut short"), 1u);
    const auto good = WavBytes({});
    std::ofstream(dir / "Sounds" / "good.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(good.data()), std::streamsize(good.size()));
    const AudioClipPtr clip = mixer->LoadClip(dir / "Sounds" / "good.wav", "good");
    ASSERT_NE(clip, nullptr);
    EXPECT_NE(clip->Samples(), nullptr);
    EXPECT_NEAR(clip->Length(), 0.1, 1e-9);
    mixer.reset();
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace figura::engine::test
