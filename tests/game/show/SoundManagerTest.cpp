// The sound manager on the silent backend: what plays, when, and at which music volume.
#include "game/show/SoundManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SilentBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PrefsStore.h"
#include "game/flow/GameController.h"
#include "game/flow/Level.h"
#include "game/show/LevelSound.h"
#include "support/FrameTime.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace figura;
using namespace figura::engine;

namespace {

using figura::test::DT;

// The name gets the prefix Sounds/ here and again in CountPlayed, so tests pass bare names there
// but compare Played() with the full ones.
AudioClipPtr Clip(const std::string& name, double seconds = 1.5) {
    return std::make_shared<AudioClip>("Sounds/" + name, seconds);
}

// Numbers the clips from 0, so the name tells the list index: Clips("laugh", 70) gives laugh0 to
// laugh69, and level 12 is expected to play laugh11.
std::vector<AudioClipPtr> Clips(const std::string& stem, int n, double seconds = 1.5) {
    std::vector<AudioClipPtr> out;
    for (int i = 0; i < n; ++i) out.push_back(Clip(stem + std::to_string(i), seconds));
    return out;
}

/// One scene with the sound manager's object as the game configures it, on a store in its own folder.
class SoundWorld {
public:
    explicit SoundWorld(const std::filesystem::path& saveDir) : store(saveDir) {
        // The store is active before the first component exists and stays so until the scene is
        // gone, so the sound manager can use it for its whole life.
        store.Activate();
        scene = std::make_unique<Scene>();
        // The silent backend keeps a record of what was played; Silent() below relies on it having
        // been chosen here.
        scene->AddSystem<AudioSystem>(AudioSystem::CreateBackend(true));
        GameObject& game = scene->CreateObject("Game");
        gc = &game.AddComponent<GameController>();
        GameObject& audio = scene->CreateObject("Sound");
        effects = &audio.AddComponent<AudioSource>();
        GameObject& musicObj = scene->CreateObject("Music", &audio);
        music = &musicObj.AddComponent<AudioSource>();
        music->loop = true;
        GameObject& page = scene->CreateObject("Page", &audio);
        pageSource = &page.AddComponent<AudioSource>();
        // Keeps the page clip from starting by itself on awakening, which would add a record no
        // test asked for.
        pageSource->playOnAwake = false;
        pageSource->clip = Clip("page", 0.4);
        // Sources, lists and clips are all set before the objects awaken below, so the manager
        // starts fully configured.
        sm = &audio.AddComponent<SoundManager>();
        sm->audioSource = effects;
        sm->backgroundSound = music;
        sm->nextPageLevelAudioSource = pageSource;
        sm->listMusicMainMenu = Clips("menu", 2, 30.0);
        sm->listMusicGamePlay = Clips("play", 3, 30.0);
        sm->listMusicSelectLevel = Clips("select", 1, 30.0);
        sm->listDialogWin = {Clip("jingle-win", 2.0)};
        sm->listDialogLose = {Clip("jingle-lose", 2.0)};
        sm->levelLaughSongsHolderList = Clips("laugh", 70);
        sm->levelAdsLaughSounds = {Clip("ads-laugh")};
        // One clip for each chapter of ten levels, so the index is (level - 1) / 10: levels 1 to
        // 10 use entry 0 and level 61 uses entry 6. The lose list follows the same rule.
        sm->levelStartholderList = Clips("start", 7, 2.0);
        sm->levelLoseholderList = Clips("lose", 7, 2.0);
        sm->changePose = Clip("pose", 0.2);
        scene->Awaken(game);
        scene->Awaken(audio);
        scene->Tick(DT);
    }
    // The reverse of the constructor: the scene with its components goes first, while the store is
    // still active.
    ~SoundWorld() {
        scene.reset();
        store.Deactivate();
    }

    SilentBackend& Silent() { return *scene->GetSystem<AudioSystem>()->Silent(); }
    std::vector<std::string> Played() { return Silent().PlayedClips(); }
    // Counts starts, not clips still sounding, so a clip that was restarted counts twice.
    int CountPlayed(const std::string& clip) {
        auto p = Played();
        return static_cast<int>(std::count(p.begin(), p.end(), "Sounds/" + clip));
    }
    // Runs whole frames. The small slack absorbs rounding in the running sum, which could
    // otherwise add a frame; Seconds(DT) is exactly one.
    void Seconds(float s) {
        for (float t = 0.0f; t < s - 1e-4f; t += DT) scene->Tick(DT);
    }
    /// The game controller is at `id` with a loaded level of `type`.
    void AtLevel(int id, LevelType type = LevelType::Level) {
        // Points the controller at a bare level without loading one. Calling it again adds another
        // object and moves the pointers; the earlier level stays in the scene.
        gc->currentLevelID = id;
        GameObject& obj = scene->CreateObject("Level_" + std::to_string(id));
        obj.SetActive(false); // only its type is read
        Level& level = obj.AddComponent<Level>();
        level.levelType = type;
        gc->currentLevelObject = &obj;
        gc->currentLevel = &level;
    }

    // Declared before the scene, so the scene is also the first of the two to go when members are
    // destroyed in reverse order.
    PrefsStore store;
    std::unique_ptr<Scene> scene;
    GameController* gc = nullptr;
    SoundManager* sm = nullptr;
    AudioSource* effects = nullptr;
    AudioSource* music = nullptr;
    AudioSource* pageSource = nullptr;
};

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        saveDir = test::FreshFolder("sound-saves");
        world = std::make_unique<SoundWorld>(saveDir);
    }
    void TearDown() override {
        // The world holds a store on this folder, so it is destroyed before the folder is removed.
        world.reset();
        std::filesystem::remove_all(saveDir);
    }
    SoundWorld& W() { return *world; }

    std::filesystem::path saveDir;
    std::unique_ptr<SoundWorld> world;
};

TEST_F(SoundManagerTest, MusicSwitchOffFadesOutStopsAndIsRememberedAcrossARestart) {
    W().sm->PlayBackgroundSound(W().sm->listMusicMainMenu);
    W().Seconds(0.1f);
    ASSERT_TRUE(W().music->IsPlaying()) << "nothing played yet: the first pick plays at once";

    W().sm->SetMusicEnable(false);
    W().sm->UpdateSoundBG();
    W().Seconds(0.5f);
    EXPECT_TRUE(W().music->IsPlaying());
    // The fade runs evenly over one second, so half the time leaves half the volume; the tolerance
    // allows for a few frames.
    EXPECT_NEAR(W().music->volume, 0.5f, 0.05f);
    W().Seconds(0.6f);
    EXPECT_FALSE(W().music->IsPlaying());
    EXPECT_EQ(W().music->clip, nullptr);
    W().Seconds(1.1f);
    EXPECT_FLOAT_EQ(W().music->volume, 1.0f) << "the stopped source is back at full for the next start";

    W().sm->PlayBackgroundSound(W().sm->listMusicGamePlay);
    W().Seconds(0.1f);
    EXPECT_FALSE(W().music->IsPlaying()) << "music off: playlists do nothing";

    // Ending the world before the file is read makes the next check see what a later start would
    // find.
    world.reset(); // restart on the same save folder
    {
        PrefsStore disk(saveDir);
        // The fallback of -1 tells a stored 0 from a key that was never written.
        EXPECT_EQ(disk.GetInt("MusicKey", -1), 0);
        EXPECT_EQ(disk.GetInt("SoundKey", 1), 1);
    }
    world = std::make_unique<SoundWorld>(saveDir);
    EXPECT_FALSE(W().sm->musicEnable);
    EXPECT_TRUE(W().sm->soundEnable);
    W().sm->PlayBackgroundSound(W().sm->listMusicMainMenu);
    W().Seconds(0.1f);
    EXPECT_FALSE(W().music->IsPlaying());

    W().sm->SetMusicEnable(true);
    W().sm->UpdateSoundBG();
    W().Seconds(0.1f);
    EXPECT_TRUE(W().music->IsPlaying()) << "switched on: a main-menu clip at once";
    const std::string started = W().music->clip->Name();
    // The list has two clips and either may be picked, so both names are accepted.
    EXPECT_TRUE(started == "Sounds/menu0" || started == "Sounds/menu1") << started;
}

TEST_F(SoundManagerTest, PlaylistChangeFadesOutOneSecondThenPicksAndFadesInOneSecond) {
    // This list holds a single clip, so the pick is known and a restart shows up as a second play
    // of select0.
    W().sm->PlayBackgroundSound(W().sm->listMusicSelectLevel);
    W().Seconds(0.2f);
    W().sm->PlayBackgroundSound(W().sm->listMusicSelectLevel);
    W().Seconds(0.5f);
    EXPECT_NEAR(W().music->volume, 0.5f, 0.05f);
    EXPECT_EQ(W().CountPlayed("select0"), 1) << "the same playlist still fades out first";
    // Now 1.05 s after the change: the one-second fade-out is over and the fade-in has run for
    // about 0.05 s, hence the low volume below.
    W().Seconds(0.55f);
    EXPECT_EQ(W().CountPlayed("select0"), 2) << "picked again and restarted after the fade-out";
    EXPECT_LT(W().music->volume, 0.2f);

    // a change during the fade-in starts over from full volume
    W().sm->PlayBackgroundSound(W().sm->listMusicGamePlay);
    // One frame is enough to tell the cases apart: carrying on from the fade-in would still be
    // under 0.2, while a new fade-out starts near 1.
    W().Seconds(DT);
    EXPECT_GT(W().music->volume, 0.95f);
    W().Seconds(1.0f);
    const std::string now = W().music->clip->Name();
    // rfind with position 0 only looks at the start of the name, so this tests the prefix; any of
    // the three gameplay clips will do.
    EXPECT_EQ(now.rfind("Sounds/play", 0), 0u) << now;
    W().Seconds(1.1f);
    EXPECT_FLOAT_EQ(W().music->volume, 1.0f);
}

TEST_F(SoundManagerTest, LevelWinPlaysTheJingleUnderADipAndTheLevelsLaugh) {
    W().sm->PlayBackgroundSound(W().sm->listMusicGamePlay);
    W().Seconds(0.1f);
    // Level 12 maps to laugh index 11, as the list counts from 0.
    W().AtLevel(12);
    // what the win popup and the level end animation ask for
    W().sm->PlayWin();
    W().sm->PlayListWinLaughSounds();
    W().Seconds(DT);
    EXPECT_EQ(W().CountPlayed("jingle-win"), 1);
    EXPECT_EQ(W().CountPlayed("laugh11"), 1);
    const auto& log = W().Silent().PlayedLog();
    const auto jingle =
        std::find_if(log.begin(), log.end(), [](const PlayRecord& r) { return r.clip == "Sounds/jingle-win"; });
    ASSERT_NE(jingle, log.end());
    EXPECT_TRUE(jingle->oneShot);
    // Sound is the object that carries the effects source. The jingle is a one-shot there, so the
    // music source keeps its own clip and only its volume dips.
    EXPECT_EQ(jingle->source, "Sound");

    W().Seconds(1.0f);
    EXPECT_FLOAT_EQ(W().music->volume, 0.0f) << "silent within one second";
    W().Seconds(1.9f);
    EXPECT_FLOAT_EQ(W().music->volume, 0.0f) << "held until three seconds";
    // About 3.5 s after the jingle began: the hold ended at 3 s and the one-second return is half
    // done. The last step reaches 4.1 s, past its end.
    W().Seconds(0.6f);
    EXPECT_NEAR(W().music->volume, 0.5f, 0.06f);
    W().Seconds(0.6f);
    EXPECT_FLOAT_EQ(W().music->volume, 1.0f);
}

// The stored level numbers are set apart from the controller's level, because the special rules do
// not all follow the level that is loaded.
TEST_F(SoundManagerTest, WinLaughFollowsTheLevelAndItsSpecialRules) {
    struct Case {
        const char* what;
        int id;
        LevelType type;
        int storedCurrent, storedBiggest;
        std::vector<std::string> laughs;
        const char* logLine;
    };
    // Most rows use index id - 1. The ads variant at frontier 45 shows the exception: level 30
    // would give laugh29, but the stored 45 is used as the index itself and gives laugh45. For the
    // ads variant of 52 the order counts too, the ads laugh coming first.
    const Case cases[] = {
        {"level 1", 1, LevelType::Level, 1, 1, {"Sounds/laugh0"}, nullptr},
        {"level 70 after the last win", 70, LevelType::Level, 70, 70, {"Sounds/laugh69"}, nullptr},
        {"ads variant of 52 plays two",
         52,
         LevelType::AdsLevel,
         52,
         52,
         {"Sounds/ads-laugh", "Sounds/laugh51"},
         nullptr},
        {"ads variant at frontier 45", 30, LevelType::AdsLevel, 45, 45, {"Sounds/laugh45"}, nullptr},
        {"beyond the list", 71, LevelType::Level, 70, 70, {}, "Current level is not mapped to any index."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        W().store.SetInt("CurrentLevelKey", c.storedCurrent);
        W().store.SetInt("BiggestPlayLevelKey", c.storedBiggest);
        W().AtLevel(c.id, c.type);
        // The world is shared by all rows, so earlier plays are cleared to let the exact list be
        // compared.
        W().Silent().ClearLog();
        LogCapture logs;
        W().sm->PlayListWinLaughSounds();
        EXPECT_EQ(W().Played(), c.laughs);
        if (c.logLine) {
            EXPECT_EQ(logs.Count(c.logLine), 1u);
        }
    }
    // the last entry rule needs a list shorter than the level count to show
    W().sm->levelLaughSongsHolderList.resize(70);
    // With 70 clips, index 69 is both level 70's own laugh and the last entry. A 71st clip
    // separates the two: laugh69 would mean the index rule, laugh-extra the last entry rule. The
    // stored frontier is still 70 from the table's last row.
    W().sm->levelLaughSongsHolderList.push_back(Clip("laugh-extra"));
    W().store.SetInt("CurrentLevelKey", 70);
    W().AtLevel(70);
    W().Silent().ClearLog();
    W().sm->PlayListWinLaughSounds();
    EXPECT_EQ(W().Played(), std::vector<std::string>{"Sounds/laugh-extra"});
}

TEST_F(SoundManagerTest, ChapterStartClipPlaysOnlyOnAChaptersFirstLevelAndNotTwice) {
    struct Case {
        int id;
        LevelType type;
        const char* expected; // null: nothing
    };
    // The index is (id - 1) / 10, so 11 gives start1 and 61 gives start6. Level 12 is not the
    // first of its chapter, an ads variant gets no clip even at 11, and 71 would need an eighth
    // entry where the list has seven.
    const Case cases[] = {
        {1, LevelType::Level, "Sounds/start0"},  {11, LevelType::Level, "Sounds/start1"},
        {12, LevelType::Level, nullptr},         {11, LevelType::AdsLevel, nullptr},
        {61, LevelType::Level, "Sounds/start6"}, {71, LevelType::Level, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        W().AtLevel(c.id, c.type);
        W().Silent().ClearLog();
        W().sm->PlayLevelStartSounds();
        W().sm->PlayLevelStartSounds(); // the second start while it plays does nothing
        const auto played = W().Played();
        if (c.expected) {
            EXPECT_EQ(played, std::vector<std::string>{c.expected});
        } else {
            EXPECT_TRUE(played.empty());
        }
        // The start clips last 2 s. Waiting them out also matters for the next row, since a start
        // is ignored while one is still playing.
        W().Seconds(2.1f);
        EXPECT_FALSE(W().sm->levelStartAudioSource) << "the transient source is gone after its clip";
    }
}

TEST_F(SoundManagerTest, ChapterClipsIgnoreTheEffectsSwitchButEffectsDoNot) {
    W().sm->SetSoundEnable(false);
    // Level 21 opens the third chapter, so both chapter clips come from index 2.
    W().AtLevel(21);
    W().sm->PlayAudioClip(W().sm->changePose);
    W().sm->PlayWin();
    W().sm->PlayListWinLaughSounds();
    W().sm->PlayNextPageLevel();
    // Checked before the chapter clips are asked for, so the silence is that of the four effect
    // calls alone.
    EXPECT_TRUE(W().Played().empty());
    W().sm->PlayLevelStartSounds();
    W().sm->PlayLoseLevelSound();
    EXPECT_EQ(W().Played(), (std::vector<std::string>{"Sounds/start2", "Sounds/lose2"}));

    W().sm->SetSoundEnable(true);
    W().sm->PlayNextPageLevel();
    W().sm->PlayNextPageLevel(); // already playing
    // A count of one also shows that the call made while effects were off was dropped, not kept
    // for later.
    EXPECT_EQ(W().CountPlayed("page"), 1);
}

TEST_F(SoundManagerTest, StoppingAChapterClipEarlyDestroysItsSourceOnce) {
    W().AtLevel(1);
    W().sm->PlayLevelStartSounds();
    // Well inside the 2 s clip, so the stop below meets a source that is still playing.
    W().Seconds(0.2f);
    ASSERT_TRUE(W().sm->levelStartAudioSource);
    W().sm->StopLevelStartSounds();
    EXPECT_FALSE(W().sm->levelStartAudioSource);
    W().Seconds(3.0f); // past the clip's length: the cancelled routine must not touch the freed source
    W().sm->PlayLevelStartSounds();
    EXPECT_TRUE(W().sm->levelStartAudioSource) << "a new start plays again";
    // Both starts are in the record, which proves that stopping early did not leave the manager
    // believing a clip still plays.
    EXPECT_EQ(W().CountPlayed("start0"), 2);
}

TEST_F(SoundManagerTest, LoseClipPlaysOncePerFiveSecondsAndAShortListDoesNotBlockIt) {
    // Level 15 lies in the second chapter: (15 - 1) / 10 is 1, so lose1 is expected.
    W().AtLevel(15);
    W().sm->PlayLoseLevelSound();
    W().sm->PlayLoseLevelSound(); // several characters start their before-lose animation together
    EXPECT_EQ(W().CountPlayed("lose1"), 1);
    W().Seconds(4.9f);
    W().sm->PlayLoseLevelSound();
    EXPECT_EQ(W().CountPlayed("lose1"), 1);
    // Brings the time to 5.1 s after the first play. The refused call at 4.9 s must not have
    // started the five seconds anew, or this one would be refused as well.
    W().Seconds(0.2f);
    W().sm->PlayLoseLevelSound();
    EXPECT_EQ(W().CountPlayed("lose1"), 2);

    W().Seconds(5.1f);
    // Three entries cover levels 1 to 30, so level 45 with index 4 has no clip.
    W().sm->levelLoseholderList.resize(3);
    W().AtLevel(45);
    W().sm->PlayLoseLevelSound();
    // The flag must stay down when nothing was played. Otherwise the call for level 5 just below,
    // made with no time in between, would be blocked for five seconds.
    EXPECT_FALSE(W().sm->isPlaying);
    W().AtLevel(5);
    W().sm->PlayLoseLevelSound();
    EXPECT_EQ(W().CountPlayed("lose0"), 1);
}

TEST_F(SoundManagerTest, EmptyListsAndMissingClipsLogAndPlayNothing) {
    // Capturing starts before the first call so that each message is counted, and each must appear
    // exactly once.
    LogCapture logs;
    W().sm->listDialogWin.clear();
    W().sm->PlayWin();
    W().sm->PlayAudioClip(nullptr);
    W().sm->PlayNextAudioClipInLoop({});
    W().sm->PlayBackgroundSound({});
    // Lets some frames pass, so a play that was started late would show up in the record too.
    W().Seconds(0.1f);
    EXPECT_TRUE(W().Played().empty());
    EXPECT_EQ(logs.Count("effect list is empty"), 1u);
    EXPECT_EQ(logs.Count("Clip list is null or empty."), 1u);
    EXPECT_EQ(logs.Count("music list is empty"), 1u);
}

TEST_F(SoundManagerTest, PlaylistInTurnWrapsAndPlaysOnATemporarySource) {
    const auto list = Clips("turn", 2, 0.3);
    // Three calls on two clips show the wrap from the last back to the first. The list is const,
    // so the manager keeps the position itself.
    for (int i = 0; i < 3; ++i) W().sm->PlayNextAudioClipInLoop(list);
    EXPECT_EQ(W().Played(), (std::vector<std::string>{"Sounds/turn0", "Sounds/turn1", "Sounds/turn0"}));
    // Longer than the 0.3 s clips. All three were started in the same frame, so none of their
    // sources may be left.
    W().Seconds(0.5f);
    EXPECT_EQ(W().scene->Find("One shot audio"), nullptr) << "the temporary sources are gone after their clip";
}

TEST_F(SoundManagerTest, LevelSoundPlaysItsClipOnTheLevelSourceOnlyWithEffectsOn) {
    // The play record names the object a source sits on, so this name proves the clip went through
    // the level's own source and not the manager's.
    GameObject& level = W().scene->CreateObject("Level_3(Clone)");
    auto& src = level.AddComponent<AudioSource>();
    src.playOnAwake = false;
    auto& ls = level.AddComponent<LevelSound>();
    ls.winSound = Clip("level-win");
    W().scene->Awaken(level);
    W().Seconds(DT);
    // Comes before the win sound so that the exact list below also proves that a missing clip adds
    // no record.
    ls.PlayLoseSound(); // no clip configured
    ls.PlayWinSound();
    EXPECT_EQ(W().Played(), std::vector<std::string>{"Sounds/level-win"});
    EXPECT_EQ(W().Silent().PlayedLog().back().source, "Level_3(Clone)");
    // The switch belongs to the sound manager, yet a sound on the level's source must obey it: the
    // count stays at one.
    W().sm->SetSoundEnable(false);
    ls.PlayWinSound();
    EXPECT_EQ(W().CountPlayed("level-win"), 1);
}

} // namespace
