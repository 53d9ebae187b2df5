/*
 * Drives AudioSource through the fixture and checks it from two sides: what the source reports
 * about itself and what the silent backend logged for the same sounds. Log entries are addressed
 * by the order in which the sounds were started. Clip lengths are whole numbers of 1/60 s frames,
 * so a test can stop one frame before a sound ends and then step over the end.
 */
#include "AudioFixture.h"

#include <gmock/gmock.h>

namespace figura::engine::test {
namespace {

using ::testing::ElementsAre;

class AudioSourceTest : public AudioFixture {};

TEST_F(AudioSourceTest, SilentBackendRecordsPlayedClipsInOrder) {
    auto music = Clip("music", 2.0);
    auto click = Clip("click", 0.1);
    auto win = Clip("win", 0.3);
    AudioSource& bg = Source("Music", music);
    AudioSource& fx = Source("Effects");
    bg.loop = true;
    bg.volume = 0.5f;
    bg.Play();
    Frames(2);
    // Read before the one-shots with no tick in between, so their logged start time must equal it
    // exactly.
    const double shotTime = scene.clock.Time();
    fx.PlayOneShot(click, 0.5f);
    fx.PlayOneShot(win);

    EXPECT_THAT(silent->PlayedClips(), ElementsAre("Sounds/music", "Sounds/click", "Sounds/win"));
    const auto& log = silent->PlayedLog();
    EXPECT_EQ(log[0].source, "Music");
    EXPECT_TRUE(log[0].loop);
    EXPECT_FLOAT_EQ(log[0].volume, 0.5f);
    EXPECT_FALSE(log[0].oneShot);
    EXPECT_EQ(log[1].source, "Effects");
    EXPECT_TRUE(log[1].oneShot);
    EXPECT_FLOAT_EQ(log[1].volume, 0.5f);
    EXPECT_DOUBLE_EQ(log[1].startTime, shotTime);
    EXPECT_GT(shotTime, 0.0);
}

TEST_F(AudioSourceTest, IsPlayingTurnsFalseAtTheClipsEnd) {
    AudioSource& s = Source("Voice", Clip("voice", 0.5)); // 30 frames
    s.Play();
    Frames(29);
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_NEAR(s.PlaybackTime(), 29 * DT, 1e-4);
    Frames(1);
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_TRUE(silent->PlayedLog().back().ended);
    EXPECT_FALSE(silent->PlayedLog().back().stopped);
}

TEST_F(AudioSourceTest, LoopKeepsPlayingAndWrapsItsTime) {
    AudioSource& s = Source("Music", Clip("loop", 0.5));
    s.loop = true;
    s.Play();
    Frames(75); // 1.25 s
    EXPECT_TRUE(s.IsPlaying());
    // 1.25 s is two full passes of 0.5 s plus 0.25 s; the single log entry checked below shows
    // that wrapping does not count as a new start.
    EXPECT_NEAR(s.PlaybackTime(), 0.25f, 1e-3);
    EXPECT_EQ(silent->PlayedLog().size(), 1u);
}

TEST_F(AudioSourceTest, OneShotsOverlapAndEndOnTheirOwn) {
    auto shortClip = Clip("short", 0.1);
    auto longClip = Clip("long", 1.0);
    AudioSource& fx = Source("Effects");
    fx.PlayOneShot(longClip);
    fx.PlayOneShot(shortClip);
    fx.PlayOneShot(shortClip);
    EXPECT_EQ(fx.OneShotCount(), 3u);
    EXPECT_FALSE(fx.IsPlaying()); // one-shots are not the main voice
    // Ten frames are about 0.167 s: past the end of both 0.1 s clips, well inside the 1 s one.
    Frames(10);
    EXPECT_EQ(fx.OneShotCount(), 1u);
    fx.Stop();
    EXPECT_EQ(fx.OneShotCount(), 0u);
    EXPECT_TRUE(silent->PlayedLog()[0].stopped);
    EXPECT_EQ(silent->VoiceCount(), 0u);
}

TEST_F(AudioSourceTest, PlayRestartsAndStopMarksTheRecord) {
    AudioSource& s = Source("Music", Clip("music", 1.0));
    s.Play();
    Frames(10);
    s.Play();
    EXPECT_NEAR(s.PlaybackTime(), 0.0f, 1e-6);
    s.Stop();
    EXPECT_FALSE(s.IsPlaying());
    const auto& log = silent->PlayedLog();
    // A restart adds a second entry; the assert guards the indexing below.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].stopped);
    EXPECT_TRUE(log[1].stopped);
}

TEST_F(AudioSourceTest, PauseHoldsTimeUntilUnPause) {
    AudioSource& s = Source("Music", Clip("music", 0.5));
    s.Play();
    Frames(10);
    s.Pause();
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_TRUE(s.IsPaused());
    // Twice the clip's length passes while paused. The 10 frames before and the 19 after make 29
    // of 30, so one more frame ends it.
    Frames(60);
    s.UnPause();
    EXPECT_TRUE(s.IsPlaying());
    Frames(19);
    EXPECT_TRUE(s.IsPlaying());
    Frames(1);
    EXPECT_FALSE(s.IsPlaying());
}

TEST_F(AudioSourceTest, MuteAndVolumeReachTheVoice) {
    AudioSource& s = Source("Music", Clip("music", 2.0));
    s.volume = 0.8f;
    s.Play();
    s.mute = true;
    // Mute and volume are set as fields, so a frame runs before the backend's current volume is
    // checked.
    Frames(1);
    EXPECT_FLOAT_EQ(silent->PlayedLog()[0].currentVolume, 0.0f);
    s.mute = false;
    s.volume = 0.25f;
    Frames(1);
    EXPECT_FLOAT_EQ(silent->PlayedLog()[0].currentVolume, 0.25f);
}

TEST_F(AudioSourceTest, DeactivatingOrDestroyingStopsTheSound) {
    AudioSource& a = Source("A", Clip("a", 2.0));
    AudioSource& b = Source("B", Clip("b", 2.0));
    a.Play();
    b.Play();
    a.Owner().SetActive(false);
    scene.Destroy(b.Owner());
    Frames(1);
    EXPECT_TRUE(silent->PlayedLog()[0].stopped);
    EXPECT_TRUE(silent->PlayedLog()[1].stopped);
    EXPECT_EQ(silent->VoiceCount(), 0u);
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysWhenTheObjectWakes) {
    // Nothing calls Play and no frame runs: waking the object inside Source is enough to start the
    // clip.
    Source("Ambience", Clip("ambience", 1.0), true);
    EXPECT_THAT(silent->PlayedClips(), ElementsAre("Sounds/ambience"));
}

} // namespace
} // namespace figura::engine::test
