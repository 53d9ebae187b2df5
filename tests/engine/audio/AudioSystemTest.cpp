/*
 * Tests the audio system above the level of single sources: volume fades and the music
 * transitions, loading of sound files good and bad, building sources from a JSON description, and
 * the choice of backend. Fades are checked by ticking the scene for part of their time and reading
 * both the source's volume and the backend's log. Bad files are written straight into the scratch
 * folder, and LogCapture counts the lines that loading them produces. The last test uses no
 * fixture, since it works on the environment and CreateBackend directly.
 */
#include "AudioFixture.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/audio/AudioComponents.h"
#include "engine/core/Log.h"

#include <gmock/gmock.h>

#include <cstdlib>

namespace figura::engine::test {
namespace {

using ::testing::ElementsAre;

class AudioSystemTest : public AudioFixture {};

TEST_F(AudioSystemTest, VolumeFadeReachesItsTargetAfterTheFadeTime) {
    struct Case {
        float from, to, seconds;
    };
    // The third case fades to the volume it already has, and must still report completion exactly
    // once.
    for (const Case c : {Case{1.0f, 0.0f, 1.0f}, Case{0.0f, 0.8f, 0.5f}, Case{0.3f, 0.3f, 0.25f}}) {
        AudioSource& s = Source("Music", Clip("music", 10.0));
        s.volume = c.from;
        s.Play();
        int completions = 0;
        const FadeId fade = audio->FadeVolume(s, c.to, c.seconds, [&] { ++completions; });
        // 0.25 s is 15 frames, split into 7 and 8 so that no frame is lost to the integer halving.
        // 7 of 15 is a little off the middle, but that case has equal ends.
        const int frames = static_cast<int>(std::lround(c.seconds / DT));
        Frames(frames / 2);
        EXPECT_NEAR(s.volume, c.from + (c.to - c.from) * 0.5f, 0.02f);
        Frames(frames - frames / 2);
        EXPECT_FLOAT_EQ(s.volume, c.to);
        EXPECT_FLOAT_EQ(silent->PlayedLog().back().currentVolume, c.to);
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(audio->IsFading(fade));
        Frames(5);
        EXPECT_EQ(completions, 1);
        scene.Destroy(s.Owner());
    }
}

TEST_F(AudioSystemTest, NewFadeReplacesTheRunningOneWithoutItsCompletion) {
    AudioSource& s = Source("Music", Clip("music", 10.0));
    s.Play();
    bool firstDone = false;
    const FadeId first = audio->FadeVolume(s, 0.0f, 1.0f, [&] { firstDone = true; });
    Frames(30);
    audio->FadeVolume(s, 1.0f, 0.5f);
    EXPECT_FALSE(audio->IsFading(first));
    // 30 and 60 frames together run past the first fade's full second, so its completion would
    // have been called by now if it were still pending.
    Frames(60);
    EXPECT_FALSE(firstDone);
    EXPECT_FLOAT_EQ(s.volume, 1.0f);
}

TEST_F(AudioSystemTest, FadeOfADestroyedSourceEndsSilently) {
    AudioSource& s = Source("Music", Clip("music", 10.0));
    s.Play();
    bool done = false;
    const FadeId fade = audio->FadeVolume(s, 0.0f, 0.5f, [&] { done = true; });
    // The owner goes while the fade is still pending; the 60 frames that follow are twice the
    // fade's length.
    scene.Destroy(s.Owner());
    Frames(60);
    EXPECT_FALSE(done);
    EXPECT_FALSE(audio->IsFading(fade));
}

TEST_F(AudioSystemTest, MusicFadesInOutAndCrossFades) {
    auto menu = Clip("menu", 30.0);
    auto level = Clip("level", 30.0);
    AudioSource& music = Source("Music");
    music.loop = true;

    audio->FadeIn(music, menu, 1.0f);
    // The logged volume is the one at the start, so the clip begins from silence.
    EXPECT_FLOAT_EQ(silent->PlayedLog()[0].volume, 0.0f);
    Frames(60);
    EXPECT_FLOAT_EQ(music.volume, 1.0f);

    audio->CrossFade(music, level, 2.0f);
    // The 2 s cross-fade gives 60 frames to fading the old clip out and 60 to bringing the new one
    // in. At frame 30 the old clip is half faded, and by frame 60 the clip is swapped with the
    // volume near zero.
    Frames(30);
    EXPECT_NEAR(music.volume, 0.5f, 0.02f);
    EXPECT_EQ(music.clip, menu);
    Frames(30);
    EXPECT_EQ(music.clip, level);
    EXPECT_NEAR(music.volume, 0.0f, 0.02f);
    Frames(60);
    EXPECT_FLOAT_EQ(music.volume, 1.0f);
    EXPECT_THAT(silent->PlayedClips(), ElementsAre("Sounds/menu", "Sounds/level"));
    EXPECT_TRUE(silent->PlayedLog()[0].stopped);

    audio->FadeOutAndStop(music, 1.0f);
    Frames(60);
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_FLOAT_EQ(music.volume, 1.0f); // ready for the next start
}

TEST_F(AudioSystemTest, MissingClipLogsOneLineAndPlaysNothing) {
    LogCapture logs;
    AudioClipPtr a = assets.Load<AudioClip>("Sounds/nope");
    AudioClipPtr b = assets.Load<AudioClip>("Sounds/nope");
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(logs.Count("Sounds/nope"), 1u);

    AudioSource& s = Source("Effects", a);
    // Null clips go through both ways of playing; neither may start a voice or add a second line
    // to the log.
    s.Play();
    s.PlayOneShot(b);
    Frames(1);
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_TRUE(silent->PlayedLog().empty());
    EXPECT_EQ(logs.Count("Sounds/nope"), 1u);
}

TEST_F(AudioSystemTest, BrokenSoundFileLogsOneLine) {
    std::ofstream(root / "Sounds" / "junk.wav") << "not a sound";
    LogCapture logs;
    EXPECT_EQ(assets.Load<AudioClip>("Sounds/junk"), nullptr);
    EXPECT_EQ(assets.Load<AudioClip>("Sounds/junk"), nullptr);
    EXPECT_EQ(logs.Count("Sounds/junk"), 1u);
}

TEST_F(AudioSystemTest, DamagedWavHeadersAreRefusedWithTheirReason) {
    for (const DamagedWav& w : DamagedWavs()) {
        const auto bytes = WavBytes(w.header);
        const std::string name = std::string("Sounds/") + w.name;
        std::ofstream(root / (name + ".wav"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        LogCapture logs;
        EXPECT_EQ(assets.Load<AudioClip>(name), nullptr) << w.name;
        EXPECT_EQ(logs.Count(w.why), 1u) << w.name << ": " << (logs.Lines().empty() ? "" : logs.Lines()[0]);
    }
    const auto good = WavBytes({});
    std::ofstream(root / "Sounds" / "good.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(good.data()), std::streamsize(good.size()));
    const AudioClipPtr clip = assets.Load<AudioClip>("Sounds/good");
    ASSERT_NE(clip, nullptr);
    EXPECT_NEAR(clip->Length(), 0.1, 1e-9);
}

TEST_F(AudioSystemTest, WavLengthComesFromTheHeadersPastOtherChunksAndCutData) {
    // 8000 bytes a second; a padded odd-sized chunk before the data, and data cut short of its stated size
    auto wav = [](uint32_t listSize, uint32_t statedData, uint32_t realData) {
        // The four bytes after RIFF stay zero, so the length cannot be coming from the RIFF size.
        std::vector<unsigned char> d{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
        PutLE(d, 16, 4);
        PutLE(d, 1, 2);
        PutLE(d, 1, 2);
        PutLE(d, 8000, 4);
        PutLE(d, 8000, 4);
        PutLE(d, 1, 2);
        PutLE(d, 8, 2);
        if (listSize > 0) {
            d.insert(d.end(), {'L', 'I', 'S', 'T'});
            PutLE(d, listSize, 4);
            // RIFF chunks are padded to an even length without counting the pad: 4097 stated bytes
            // are followed by 4098 real ones.
            d.insert(d.end(), listSize + (listSize & 1u), 'x');
        }
        d.insert(d.end(), {'d', 'a', 't', 'a'});
        PutLE(d, statedData, 4);
        d.insert(d.end(), realData, 0x80);
        return d;
    };
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        double seconds;
    };
    // Length follows the data bytes really present at 8000 a second: 2000 bytes give 0.25 s
    // although the header states 16000.
    const std::vector<Case> cases{{"plain", wav(0, 4000, 4000), 0.5},
                                  {"odd chunk before data", wav(4097, 8000, 8000), 1.0},
                                  {"data cut short", wav(0, 16000, 2000), 0.25}};
    for (const Case& c : cases) {
        const auto file = root / "Sounds" / "probe.wav";
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
        const auto length = AudioClip::ProbeLength(file);
        ASSERT_TRUE(length.has_value()) << c.name;
        EXPECT_NEAR(*length, c.seconds, 1e-9) << c.name;
    }
}

TEST_F(AudioSystemTest, LoaderKeepsTheClipLength) {
    // The file has no decodable audio, so the length must come from the rate and the last granule
    // position: 66150 / 44100 = 1.5 s.
    WriteOggHeaderOnly(root / "Sounds" / "theme.ogg", 44100, 44100 * 3 / 2);
    const AudioClipPtr wav = Clip("win", 0.25);
    const AudioClipPtr ogg = assets.Load<AudioClip>("Sounds/theme");
    ASSERT_NE(wav, nullptr);
    ASSERT_NE(ogg, nullptr);
    EXPECT_NEAR(wav->Length(), 0.25, 1e-4);
    EXPECT_NEAR(ogg->Length(), 1.5, 1e-6);
    EXPECT_EQ(ogg->Name(), "Sounds/theme");
}

TEST_F(AudioSystemTest, DescriptionConfiguresASourceAndReportsAMissingClip) {
    Clip("loop", 1.0);
    ComponentRegistry registry;
    RegisterAudioComponents(registry);
    const Json description = Json::parse(R"({"version": 1, "root": {"name": "Speaker", "components": [
        {"type": "AudioSource", "fields": {"clip": "Sounds/loop", "volume": 0.4, "loop": true, "playOnAwake": true}},
        {"type": "AudioSource", "fields": {"clip": "Sounds/missing", "playOnAwake": true}}]}})");
    LogCapture logs;
    GameObject* obj = Prefab::Build(scene, registry, &assets, description, "Test/Speaker", nullptr, false);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(logs.Count("Sounds/missing"), 1u);
    EXPECT_TRUE(logs.Contains("clip"));
    const auto& log = silent->PlayedLog();
    // Only the first source starts; the second also plays on awake but has no clip. The logged
    // volume of 0.4 shows that the fields were applied before the object woke.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].clip, "Sounds/loop");
    EXPECT_TRUE(log[0].loop);
    EXPECT_FLOAT_EQ(log[0].volume, 0.4f);
    const auto* info = registry.Find<AudioSource>();
    ASSERT_NE(info, nullptr);
    EXPECT_NE(info->Operation("Play"), nullptr);
    EXPECT_NE(info->Operation("Stop"), nullptr);
}

TEST(AudioBackend, MissingDeviceFallsBackToSilentWithOneLine) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied because the pointer from getenv may no longer hold the old value after setenv.
    const std::string saved = old ? old : "";
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture logs;
    auto backend = AudioSystem::CreateBackend(false);
    // The variable is put back before the first assert, which returns from the test on failure and
    // would leave the false driver name to later tests in this process.
    if (old) ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else ::unsetenv("SDL_AUDIODRIVER");
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(backend->Name(), "silent");
    EXPECT_EQ(logs.Count("no audio device"), 1u);
}

} // namespace
} // namespace figura::engine::test
