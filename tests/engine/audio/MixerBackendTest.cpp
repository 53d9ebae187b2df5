#include "engine/audio/MixerBackend.h"

#include "TestSounds.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace figura::engine::test {
namespace {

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

} // namespace
} // namespace figura::engine::test
