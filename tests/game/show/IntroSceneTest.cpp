// The story intros on the baked levels: the first level of each chapter walks its characters home with the
// input frozen, level 1's skip on a replay, the variant of 31 without its intro, the intro canvas on narrow
// screens, and the animated logo of the main menu.
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonGraphic.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/flow/GameController.h"
#include "game/flow/Level.h"
#include "game/flow/UIController.h"
#include "game/model/PrefKeys.h"
#include "game/model/SectionSettings.h"
#include "game/puzzle/BaseCharDataHolder.h"
#include "game/puzzle/CharController.h"
#include "game/puzzle/CharMovePoint.h"
#include "game/puzzle/GrabAndMove.h"
#include "game/show/LogoScript.h"
#include "game/show/MoveIntroChar.h"
#include "game/show/MoveRight.h"
#include "game/show/PlayTargetAnim.h"
#include "tests/support/GameFixture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace figura;
using namespace figura::engine;

namespace {

constexpr float SKIP_BUTTON_Y = 300.0f; ///< where the levels place it

class IntroScene : public ::testing::Test {
protected:
    // The game goes first, so nothing is using the save folder any more when it is deleted. Boot
    // calls this as well, at which point there may be neither a game nor a folder.
    void TearDown() override {
        game.reset();
        if (!saveDir.empty()) std::filesystem::remove_all(saveDir);
    }
    /// A returning player at the main menu, on a fresh save folder with level `frontier` reached.
    void Boot(int frontier, bool launchedBefore = false, int width = 540, int height = 960) {
        TearDown();
        saveDir = test::FreshFolder("intro-scene-saves");
        {
            // The block closes the store before the game opens the same folder, and Flush has
            // written the values by then.
            PrefsStore store(saveDir);
            store.SetInt(SectionSettings::FirstOpenKey, 0);
            store.SetInt(SectionSettings::BiggestPlayLevelKey, frontier);
            store.SetInt("CurrentLevelKey", frontier);
            // The launch mark is set only on request, because it decides whether the intro of that
            // level offers its skip button.
            if (launchedBefore) store.SetInt(PrefKeys::LevelLaunched(frontier), 1);
            store.Flush();
        }
        test::GameFixture::Options o;
        o.saveDir = saveDir;
        o.width = width;
        o.height = height;
        game = std::make_unique<test::GameFixture>(o);
        game->Frames(3);
    }
    /// From the menu's Play button to the first frames of level `n`.
    void Open(int n, bool launchedBefore = false, int width = 540, int height = 960) {
        Boot(n, launchedBefore, width, height);
        game->TapObject("Main/Canvas/MainMenu/BtnPlay");
        // The level appears some frames after the tap. The loop gives it up to 120, and the ASSERT
        // below stops before a missing level is used.
        for (int i = 0; i < 120 && !Lv(); ++i) game->Frames(1);
        ASSERT_NE(Lv(), nullptr);
        ASSERT_EQ(Lv()->Owner().Name(), fmt::format("Level_{}(Clone)", n));
        game->Frames(1);
    }
    // Gives nullptr while there is no controller or no level, so it can be polled during loading.
    Level* Lv() { return GameController::instance ? GameController::instance->CurrentLevel() : nullptr; }
    GrabAndMove& Drag() { return *Lv()->grabAndMoveScript.Get(); }
    GameObject* Find(std::string_view path) { return Lv()->Owner().FindPath(path); }
    // The fixed position from the character's data, which is where its intro walk has to end.
    static Vec2 Home(const GameObject& c) {
        return c.GetComponent<CharController>()->dataHolderScriptableObj->fixedPosOfThisChar;
    }
    /// Taps the character's grab point, where a player presses to change its pose.
    void TapCharacter(const GameObject& c) {
        // The sensor's world position is converted to screen coordinates, so the tap takes the
        // same way as a player's finger.
        game->Tap(game->ToScreen(c.FindDescendant("Sensor")->transform.Position()));
    }

    std::filesystem::path saveDir;
    std::unique_ptr<test::GameFixture> game;
};

TEST_F(IntroScene, AChaptersFirstLevelWalksItsCharactersHomeThenBecomesPlayable) {
    for (int n : {1, 11, 21, 31, 41, 51, 61}) {
        SCOPED_TRACE(n);
        Open(n);
        std::vector<GameObject*> chars;
        std::vector<float> away;
        for (const ObjectRef& ref : Lv()->charList) {
            chars.push_back(ref.Get());
            away.push_back(Distance(ref.Get()->transform.Position(), Home(*ref.Get())));
            // The distance at the start must be large enough for the later checks to mean
            // something: a character already standing at home would pass them without walking.
            EXPECT_GT(away.back(), 3.0f) << ref.Get()->Name() << " starts off its home";
        }
        ASSERT_FALSE(chars.empty());
        EXPECT_TRUE(Drag().isScriptFreeze);
        const int poseBefore = chars[0]->GetComponent<CharController>()->currentAnimIndex;
        game->Seconds(0.5f);
        TapCharacter(*chars[0]); // the walking character takes no taps
        EXPECT_EQ(chars[0]->GetComponent<CharController>()->currentAnimIndex, poseBefore);
        // Every character must have come at least 1 unit closer within the half second. One that
        // started 5 units away has to be nearer than 4 by now.
        for (size_t i = 0; i < chars.size(); ++i)
            EXPECT_LT(Distance(chars[i]->transform.Position(), Home(*chars[i])), away[i] - 1.0f) << "walking";
        // Runs on until the first character has covered 70 percent of its way, for example from 5
        // units down to 1.5, or until 120 frames are over.
        for (int i = 0; i < 120 && Distance(chars[0]->transform.Position(), Home(*chars[0])) > away[0] * 0.3f; ++i)
            game->Frames(1);
        test::KeepPicture(game->App(), fmt::format("intro-level-{:02d}.png", n)); // most of the way home

        ASSERT_TRUE(game->WaitUntilPlayable(6.0f));
        for (GameObject* c : chars) {
            EXPECT_NEAR(Distance(c->transform.Position(), Home(*c)), 0.0f, 1e-3f) << c->Name();
            const std::string shown(c->GetComponent<SkeletonAnimation>()->CurrentAnimationName());
            EXPECT_EQ(shown, CharMovePoint::IdlePose(n, c->Name())) << c->Name();
            // what the player sees is the pose that is judged (the story rows of 51 and 61 are named apart)
            std::string judged = shown;
            // Removes three characters, "-sp", and leaves the second dash standing, so "a-sp-b"
            // becomes "a-b" and can be compared with the name that is judged.
            if (auto sp = judged.find("-sp-"); sp != std::string::npos) judged.erase(sp, 3);
            EXPECT_EQ(judged, c->GetComponent<CharController>()->currentAnimName) << c->Name();
        }
        // The same tap that was ignored during the walk must change the pose now.
        TapCharacter(*chars[0]);
        EXPECT_NE(chars[0]->GetComponent<CharController>()->currentAnimIndex, poseBefore) << "playable";
    }
}

TEST_F(IntroScene, LevelOnesSkipButtonShowsOnlyOnASecondLaunchAndSkipsToThePlayableState) {
    Open(1);
    EXPECT_FALSE(Find("IntroCanvas/BtnSkipIntro")->ActiveSelf()) << "first launch";
    ASSERT_TRUE(game->WaitUntilPlayable(6.0f));
    // The first run has recorded the launch, so loading the level again counts as a replay without
    // any stored value being set by hand.
    GameController::instance->LoadLevel(1); // played again, as from the level list
    game->Frames(2);
    GameObject* button = Find("IntroCanvas/BtnSkipIntro");
    ASSERT_TRUE(button->ActiveSelf()) << "a replay";
    GameObject& boy = *Lv()->charList.front().Get();
    // The boy must still be far from home here, so that his arrival below is the work of the skip
    // and not of the walk.
    ASSERT_GT(Distance(boy.transform.Position(), Home(boy)), 3.0f);

    game->Seconds(0.5f);
    test::KeepPicture(game->App(), "intro-level-01-replay-skip.png");
    game->TapObject(button->Path());
    game->Seconds(0.25f); // the short fade has covered the screen and the jump is done
    EXPECT_NEAR(Distance(boy.transform.Position(), Home(boy)), 0.0f, 1e-3f);
    EXPECT_FALSE(Drag().isScriptFreeze);
    EXPECT_FALSE(CharMovePoint::AnyMoving(Lv()->Owner()));
    EXPECT_FALSE(button->ActiveSelf());
    EXPECT_EQ(boy.GetComponent<SkeletonAnimation>()->CurrentAnimationName(), "z-s1-01-1-p1");
    // The screen fade of the skip has two halves. The jump happens while the screen is covered,
    // and this second lets the fade clear again.
    game->Seconds(1.0f);
    EXPECT_FALSE(UIController::instance->fadeScreen.Get()->Owner().ActiveSelf()) << "the fade went back out";
}

TEST_F(IntroScene, ReplayingAnotherChaptersFirstLevelSkipsStraightHome) {
    // The launch mark is stored before the game starts, so the button is there on the first
    // opening in this test.
    Open(21, true);
    game->Seconds(0.5f); // the screen fade of the Play button is over
    GameObject* button = Find("IntroCanvas/BtnSkipIntro");
    ASSERT_TRUE(button->ActiveSelf());
    GameObject& boy = *Lv()->charList.front().Get();
    game->TapObject(button->Path());
    // No waiting follows the tap: here the jump is direct, while on level 1 it takes place behind
    // a fade.
    EXPECT_NEAR(Distance(boy.transform.Position(), Home(boy)), 0.0f, 1e-3f);
    EXPECT_FALSE(Drag().isScriptFreeze);
    EXPECT_FALSE(button->ActiveSelf());
    EXPECT_EQ(boy.GetComponent<SkeletonAnimation>()->CurrentAnimationName(), "z-s3-21-1-p0");
}

TEST_F(IntroScene, TheVariantOfThirtyOneWithoutIntroStartsPlayableAtOnce) {
    Open(31);
    // Replaces the ordinary level 31, which was opened first, by its variant. Two frames are
    // enough, since the characters already stand at home and the input is not frozen.
    GameController::instance->LoadLevelSkipIntro(31);
    game->Frames(2);
    ASSERT_EQ(Lv()->Owner().Name(), "Level_31_NoIntro(Clone)");
    EXPECT_FALSE(Drag().isScriptFreeze);
    EXPECT_EQ(Find("IntroCanvas"), nullptr);
    for (const ObjectRef& ref : Lv()->charList)
        EXPECT_NEAR(Distance(ref.Get()->transform.Position(), Home(*ref.Get())), 0.0f, 1e-3f);
    game->Seconds(1.0f); // the screen fade of the Play button is over
    TapCharacter(*Lv()->charList.front().Get());
    // One tap has taken the pose index to 1, which shows that the level really accepts input and
    // is not merely unfrozen by its flag.
    EXPECT_EQ(Lv()->charList.front().Get()->GetComponent<CharController>()->currentAnimIndex, 1);
}

TEST_F(IntroScene, TheIntroCanvasFitsNarrowScreensAndLiftsTheSkipButtonOnItsLevels) {
    struct Case {
        int level, width, height;
        float buttonY, match;
    };
    // Level 21 has the same narrow screen as the first case but no lift, so the lift depends on
    // the level while the match depends only on the screen. The aspects are 0.46, about 0.56 and
    // 0.75, which give a match of 0, 0.5 and 1.
    const Case cases[] = {
        {20, 460, 1000, SKIP_BUTTON_Y + 135.0f, 0.0f}, // aspect 0.46: (1 - 0.46) x 250 higher
        {21, 460, 1000, SKIP_BUTTON_Y, 0.0f},
        {20, 540, 960, SKIP_BUTTON_Y, 0.5f}, // 0.56 exactly: the canvas keeps its own match
        {21, 720, 960, SKIP_BUTTON_Y, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("level {} at {}x{}", c.level, c.width, c.height));
        Open(c.level, false, c.width, c.height);
        GameObject* canvas = Find("IntroCanvas");
        ASSERT_NE(canvas, nullptr);
        EXPECT_NEAR(Find("IntroCanvas/BtnSkipIntro")->GetComponent<RectTransform>()->anchoredPosition.y, c.buttonY,
                    0.01f);
        EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->matchWidthOrHeight, c.match);
    }
}

TEST_F(IntroScene, TheMenuLogoPlaysBeginThenLoopsAndSoDoesItsSparkle) {
    Boot(5);
    auto playing = [&](const char* path) {
        return std::string(game->Scene().FindPath(path)->GetComponent<SkeletonGraphic>()->CurrentAnimationName());
    };
    EXPECT_EQ(playing("Main/Canvas/MainMenu/Logo"), "begin");
    EXPECT_EQ(playing("Main/Canvas/MainMenu/Logo/Sparkles"), "anim-begin");
    game->Seconds(0.5f);
    test::KeepPicture(game->App(), "menu-logo-begin.png");
    // Together with the half second above this makes 1.5 seconds, by which time both beginnings
    // have ended and the loops have taken over.
    game->Seconds(1.0f);
    EXPECT_EQ(playing("Main/Canvas/MainMenu/Logo"), "loop");
    EXPECT_EQ(playing("Main/Canvas/MainMenu/Logo/Sparkles"), "anim-loop");
    test::KeepPicture(game->App(), "menu-logo-loop.png");

    LogCapture log;
    GameObject& bare = game->Scene().CreateObject("BareLogo");
    // A logo without its skeleton components has to say so in the log and get through a frame
    // without failing.
    bare.AddComponent<LogoScript>();
    game->Scene().Awaken(bare);
    game->Frames(1);
    EXPECT_TRUE(log.Contains("the logo's skeleton components are not assigned"));
}

} // namespace

namespace {

TEST_F(IntroScene, StoryMovesAndAnimationsRunFromTheirConfiguredEvents) {
    Boot(5);
    Scene& s = game->Scene();
    GameObject& goal = s.CreateObject("Goal");
    goal.transform.SetPosition({3.0f, 0.0f});
    GameObject& spot = s.CreateObject("Spot");
    spot.transform.SetPosition({-2.0f, 1.0f});
    GameObject& jumper = s.CreateObject("Jumper");
    // The jumper moves only when its operation is called; awakening it with a target set must
    // leave it where it is.
    jumper.AddComponent<MoveIntroChar>().target = spot.Ref();
    GameObject& walker = s.CreateObject("Walker");
    auto& move = walker.AddComponent<MoveRight>();
    move.target = goal.Ref();
    move.duration = 0.5f;
    const ComponentTypeInfo* type = game->App().Registry().Find("MoveIntroChar");
    ASSERT_NE(type, nullptr);
    // The event is bound through the registered type and the name of the operation, the way
    // configured events are, so this also checks that MoveIntroChar registers MoveCharOnTarget.
    move.OnCompleteEvent.Add(jumper, *type, *type->Operation("MoveCharOnTarget"));
    s.Awaken(jumper);
    s.Awaken(walker);
    // Half of the duration of 0.5 seconds takes the walker half of the way from 0 to 3, so to 1.5.
    // The jumper must not have moved yet, since the event belongs to the completion.
    game->Seconds(0.25f);
    EXPECT_NEAR(walker.transform.Position().x, 1.5f, 0.1f) << "linear, over its duration";
    EXPECT_NEAR(jumper.transform.Position().x, 0.0f, 1e-3f);
    // The total is now 0.6 seconds, just past the duration, so the walker has stopped at its goal
    // and the completion event has run.
    game->Seconds(0.35f);
    EXPECT_NEAR(walker.transform.Position().x, 3.0f, 1e-3f);
    EXPECT_NEAR(jumper.transform.Position().x, -2.0f, 1e-3f) << "the completion jumped it onto its target";
    EXPECT_NEAR(jumper.transform.Position().y, 1.0f, 1e-3f);

    // a level character plays a named animation; no name and no skeleton are told in the log
    game->TapObject("Main/Canvas/MainMenu/BtnPlay");
    ASSERT_TRUE(game->WaitUntilPlayable());
    GameObject& boy = *Lv()->charList.front().Get();
    auto& play = boy.AddComponent<PlayTargetAnim>();
    // A frame passes so that the added component can start up before it is asked to play anything.
    game->Frames(1);
    const std::string other =
        Lv()->charList.front().Get()->GetComponent<CharController>()->posAnimNameHolderList.back();
    play.PlayAnimation(other);
    EXPECT_EQ(boy.GetComponent<SkeletonAnimation>()->CurrentAnimationName(), other);
    LogCapture log;
    // An empty name must be reported and nothing more; the capture starts just before it, so the
    // line comes from this call.
    play.PlayAnimation("");
    EXPECT_TRUE(log.Contains("Animation name is not specified."));
    GameObject& bare = s.CreateObject("Bare");
    auto& lonely = bare.AddComponent<PlayTargetAnim>();
    s.Awaken(bare);
    game->Frames(1);
    // The name is valid here and only the skeleton is missing, so the line in the log must speak
    // of the component and not of the name.
    lonely.PlayAnimation(other);
    EXPECT_TRUE(log.Contains("SkeletonAnimation component is not assigned or found"));
}

} // namespace
