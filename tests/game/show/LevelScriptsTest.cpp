// The levels' own scripts in the real scene on the baked levels: bonus spots and the advertisement variants
// they open, the spider of level 59, delayed spawners, placement watchers, the tutorial checker and the
// frame-rate read-out.
#include "app/Autoplay.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonGraphic.h"
#include "engine/skeleton/TrackEntry.h"
#include "engine/ui/EventSystem.h"
#include "game/flow/GameController.h"
#include "game/flow/Level.h"
#include "game/flow/LosePopup.h"
#include "game/flow/UIController.h"
#include "game/flow/WinPopup.h"
#include "game/model/PrefsX.h"
#include "game/puzzle/CharController.h"
#include "game/services/Bridge.h"
#include "game/show/CharInactiveWatcher.h"
#include "game/show/DelaySpawn.h"
#include "game/show/FPSCheck.h"
#include "game/show/LevelAction.h"
#include "game/show/Level_59_SpecialAnim.h"
#include "game/show/TutorialChecker.h"
#include "game/show/WinFirework.h"
#include "sdk/LocalAdStage.h"
#include "sdk/ServiceHub.h"
#include "tests/game/show/ShowScene.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace figura;
using namespace figura::engine;

namespace {

// Plays the baked levels with an Autoplay for placing characters and a local stage that decides
// how advertisements end. Root and Spot look the current level up on each call, so after a bonus
// spot or LoadLevel they refer to the new level, while pointers kept from the old one are stale.
class LevelScripts : public test::ShowScene {
protected:
    /// Opens level `n` with rewarded advertisements that are watched to their end, unless told otherwise.
    void Open(int n, sdk::AdDecision ads = sdk::AdDecision::Watch, const std::function<void()>& stored = {}) {
        // The player is built on the running app, so it has to be released before the fixture
        // takes that app down.
        beforeTearDown = [this] { player.reset(); };
        // Handed to Play as a callback, because the player needs `game`, which Play sets up.
        // Stored values can be written at the same point through `stored`.
        Play(n, [this, ads, stored] {
            player = std::make_unique<Autoplay>(game->App());
            Stage().SetDecision(ads);
            if (stored) stored();
        });
    }
    sdk::LocalAdStage& Stage() { return game->Scene().GetSystem<sdk::ServiceHub>()->AdStage(); }
    GameObject* Root() { return GameController::instance->currentLevelObject.Get(); }
    GameObject* Child(std::string_view name) {
        // Looks at direct children only, so an object nested deeper is not found and gives null.
        for (GameObject* c : Root()->Children())
            if (c->Name() == name) return c;
        return nullptr;
    }
    LevelAction& Spot() {
        LevelAction* s = Root()->GetComponentInChildren<LevelAction>();
        // Throws, since a reference cannot be null; the test framework reports the exception as a
        // failure of the running test.
        if (!s) throw std::runtime_error("the level has no bonus spot");
        return *s;
    }
    void WaitForRewarded() {
        // Gives up after 4200 frames, 70 s at 60 frames per second, without failing. A missing
        // advertisement shows up later, in the count of those shown.
        for (int i = 0; i < 60 * 70 && !Bridge::Instance()->IsRewardedAdReady(); ++i) game->Frames(1);
    }
    void TapSpot() { game->Tap(game->ToScreen(Spot().Owner().transform.Position())); }
    /// Watches the advertisement now on screen to its end, if there is one.
    void WatchShownAd() {
        // No advertisement within 30 frames is not an error here, so callers compare ShownCount to
        // tell whether one came.
        for (int i = 0; i < 30 && !Stage().IsShowing(); ++i) game->Frames(1);
        if (Stage().IsShowing()) Stage().WatchToEnd();
        game->Frames(2);
    }
    // Level names carry a suffix such as "(Clone)", so tests compare the beginning with
    // rfind(text, 0) == 0. "Level_12(Clone)" and "Level_12_Ads" stay distinct that way.
    std::string Loaded() { return Root() ? Root()->Name() : ""; }
    // A missing key reads as -1, which keeps "never written" apart from a stored 0.
    static int Stored(const std::string& key) { return PrefsX::GetInt(key, -1); }
    // Shares its name with the level opener but takes a pointer to one of the controller's popup
    // members, and tells whether that popup is on screen.
    template <class Popup> bool Open(ComponentRef<Popup> UIController::*p) {
        auto* popup = (UIController::instance->*p).Get();
        return popup && popup->Owner().ActiveInHierarchy();
    }
    void PlaceAll() {
        for (const ObjectRef& ref : Lv()->charList) {
            GameObject* o = ref.Get();
            auto* cc = o ? o->GetComponent<CharController>() : nullptr;
            // A character that has been placed is no longer active, so it is skipped and the
            // helper can run on a partly solved level.
            if (cc && cc->isActive) {
                ASSERT_TRUE(player->PlaceCharacter(*cc)) << o->Name();
            }
        }
    }

    std::unique_ptr<Autoplay> player;
};

TEST_F(LevelScripts, ABonusSpotPaidWithAnAdvertisementOpensTheVariantAndIsFreeOnTheNextRun) {
    Open(12);
    WaitForRewarded();
    // Later checks use the difference from this number, so advertisements shown before the tap do
    // not matter.
    const int shown = Stage().ShownCount();
    EXPECT_EQ(Stored("Level_12_ButtonClicked"), -1);
    test::KeepPicture(game->App(), "bonus-spot-level-12.png");
    TapSpot();
    WatchShownAd();
    EXPECT_EQ(Stage().ShownCount(), shown + 1);
    EXPECT_EQ(Stored("Level_12_ButtonClicked"), 1);
    game->Seconds(1.5f); // the fade
    EXPECT_EQ(Loaded().rfind("Level_12_Ads", 0), 0u) << Loaded();
    EXPECT_EQ(Lv()->levelType, LevelType::AdsLevel);
    // The variant replaces the level object but keeps the level's number, so progress still
    // belongs to 12.
    EXPECT_EQ(GameController::instance->currentLevelID, 12);
    EXPECT_EQ(GameController::instance->currentState, State::Play);
    EXPECT_EQ(Stored("LevelVisited_12"), 1);

    // the next run of level 12: the spot shows it is paid for and a tap needs no advertisement
    LogCapture log;
    GameController::instance->LoadLevel(12);
    game->Frames(2);
    EXPECT_EQ(Spot().Owner().GetComponentInChildren<SkeletonAnimation>()->CurrentAnimationName(), "ad-off");
    test::KeepPicture(game->App(), "bonus-spot-level-12-paid.png");
    TapSpot();
    game->Seconds(1.5f);
    // The same total as after the first run: the stored key alone opened the variant.
    EXPECT_EQ(Stage().ShownCount(), shown + 1);
    EXPECT_EQ(Loaded().rfind("Level_12_Ads", 0), 0u) << Loaded();
    EXPECT_TRUE(log.Contains("Level 12 has been visited before."));
}

TEST_F(LevelScripts, AnAdvertisementClosedEarlyLeavesTheSpotLockedForThatRun) {
    Open(12, sdk::AdDecision::Close);
    // Advertisements are watched while the rewarded one is awaited, and the decision turns to
    // closing just before the tap, so the closed one is the spot's own.
    Stage().SetDecision(sdk::AdDecision::Watch);
    WaitForRewarded();
    Stage().SetDecision(sdk::AdDecision::Close);
    const int shown = Stage().ShownCount();
    TapSpot();
    game->Seconds(1.5f);
    EXPECT_EQ(Stage().ShownCount(), shown + 1);
    EXPECT_EQ(Stored("Level_12_ButtonClicked"), -1);
    EXPECT_EQ(Loaded().rfind("Level_12(Clone)", 0), 0u) << Loaded();
    // The flag stays set although no reward came, and that is what makes the second tap do
    // nothing.
    EXPECT_TRUE(Spot().isActivated);
    // From here an advertisement would be watched to its end, so an unchanged count means the spot
    // ignored the tap, not that the offer was closed again.
    Stage().SetDecision(sdk::AdDecision::Watch);
    TapSpot();
    game->Seconds(1.5f);
    EXPECT_EQ(Stage().ShownCount(), shown + 1) << "the spot stays inactive for the rest of the run";
    EXPECT_EQ(Loaded().rfind("Level_12(Clone)", 0), 0u) << Loaded();
}

TEST_F(LevelScripts, ARewardLandingAfterItsLevelIsGoneOpensNothing) {
    Open(12);
    WaitForRewarded();
    TapSpot();
    for (int i = 0; i < 30 && !Stage().IsShowing(); ++i) game->Frames(1);
    ASSERT_TRUE(Stage().IsShowing());
    // Swaps the level while the advertisement is still on screen, so the reward arrives for a spot
    // whose level has been replaced.
    GameController::instance->LoadLevel(13);
    game->Frames(2);
    LogCapture log;
    Stage().WatchToEnd();
    game->Seconds(1.5f);
    EXPECT_TRUE(log.Contains("bonus spot reward for level 12 dropped"));
    EXPECT_EQ(Stored("Level_12_ButtonClicked"), -1);
    EXPECT_EQ(Loaded().rfind("Level_13(Clone)", 0), 0u) << Loaded();
}

// A spot tapped while its level is ending belongs to its own level, whatever the controller has moved on to:
// its key, its variant, and no end screen opens over the variant later.
TEST_F(LevelScripts, ASpotTappedAsItsLevelEndsOpensTheVariantOfItsOwnLevel) {
    struct Case {
        const char* name;
        bool win;
    };
    for (const Case c : {Case{"after the win", true}, Case{"after the loss", false}}) {
        SCOPED_TRACE(c.name);
        // paid for before: the key checked is the spot's own level's, so no advertisement is asked for
        Open(12, sdk::AdDecision::None, [] { PrefsX::SetInt("Level_12_ButtonClicked", 1); });
        const int shown = Stage().ShownCount();
        if (c.win) {
            PlaceAll();
            for (int i = 0; i < 180 && !Lv()->isWin; ++i) game->Frames(1);
            ASSERT_TRUE(Lv()->isWin);
            // By now the controller already counts level 13 while the level 12 object is still on
            // screen. A spot that asked the controller for its number would use the wrong key
            // here.
            game->Seconds(0.5f);
            EXPECT_EQ(GameController::instance->currentLevelID, 13);
        } else {
            // The tap has to fall between the last life and the lose screen, so it is made from
            // inside the player's callback. LoseLevel then returns false, because the variant
            // takes the place of that screen.
            player->onLivesGone = [this] { TapSpot(); };
            EXPECT_FALSE(player->LoseLevel(12)) << "the lose screen never comes";
        }
        if (c.win) TapSpot();
        game->Seconds(1.5f);
        EXPECT_EQ(Stage().ShownCount(), shown);
        EXPECT_EQ(Loaded().rfind("Level_12_Ads", 0), 0u) << Loaded();
        EXPECT_EQ(Stored("Level_13_ButtonClicked"), -1);
        EXPECT_EQ(GameController::instance->currentLevelID, 12);
        // With the 1.5 s above this makes 4 s after the tap, time for an end screen still pending
        // from the old level to appear if it had not been cancelled.
        game->Seconds(2.5f);
        EXPECT_FALSE(Open(&UIController::winPopup));
        EXPECT_FALSE(Open(&UIController::losePopup));
        EXPECT_EQ(GameController::instance->currentState, State::Play);
    }
}

TEST_F(LevelScripts, TheSpiderOfLevel59DropsASecondAfterItIsToldAndItsThreadFollows) {
    Open(59);
    auto* anim = Root()->GetComponentInChildren<Level_59_SpecialAnim>();
    ASSERT_NE(anim, nullptr);
    GameObject* spider = anim->objectToMove.Get();
    GameObject* thread = anim->webObject.Get();
    ASSERT_TRUE(spider && thread);
    EXPECT_EQ(thread->Parent(), Root()) << "the thread goes with the level";
    LineRenderer* line = anim->webLineRenderer.Get();
    ASSERT_NE(line, nullptr);
    const float y0 = spider->transform.Position().y;
    const Vec2 top = anim->webStartPoint->transform.Position();
    anim->MoveSpiderDown();
    game->Seconds(0.95f);
    EXPECT_NEAR(spider->transform.Position().y, y0, 1e-4f) << "it waits a second";
    // 1.5 s after the call: one second of waiting and half a second of falling. Half of DROP at
    // this point means the fall takes 1 s, so the check at 2.1 s sees it finished.
    game->Seconds(0.55f);
    const float mid = spider->transform.Position().y;
    test::KeepPicture(game->App(), "spider-level-59-mid-drop.png");
    EXPECT_NEAR(mid, y0 - Level_59_SpecialAnim::DROP / 2, 0.1f) << "at an even speed";
    // Point 0 stays at the web's start and point 1 follows the spider, so the thread stretches as
    // it falls.
    ASSERT_EQ(line->PositionCount(), 2);
    EXPECT_NEAR(line->positions[0].y, top.y, 1e-4f);
    EXPECT_NEAR(line->positions[1].y, mid, 1e-4f);
    game->Seconds(0.6f);
    EXPECT_NEAR(spider->transform.Position().y, y0 - Level_59_SpecialAnim::DROP, 1e-3f);
    EXPECT_NEAR(line->positions[1].y, y0 - Level_59_SpecialAnim::DROP, 1e-3f);

    LogCapture log;
    // An empty reference must end in the log message and not in a crash.
    anim->objectToMove = {};
    anim->MoveSpiderDown();
    EXPECT_TRUE(log.Contains("Object to move is not assigned!"));

    // in play, the level's win lowers it
    Open(59);
    // Fetched again, because reopening the level builds new objects; the old script also had its
    // reference emptied above.
    anim = Root()->GetComponentInChildren<Level_59_SpecialAnim>();
    spider = anim->objectToMove.Get();
    // Measured relative to the parent: the win screen moves the level onto its board, which would
    // change the world height on its own.
    const float local0 = spider->transform.LocalPosition().y;
    PlaceAll();
    game->Seconds(6.0f); // the win screen has taken the level onto its board by then
    EXPECT_NEAR(spider->transform.LocalPosition().y, local0 - Level_59_SpecialAnim::DROP, 1e-3f);
}

TEST_F(LevelScripts, DelaySpawnRestartsItsWaitAndShowsTheObjectOnce) {
    Open(1);
    GameObject* scripts = Child("Scripts");
    ASSERT_NE(scripts, nullptr);
    auto* delay = scripts->GetComponent<Level_1_Delay>();
    ASSERT_NE(delay, nullptr);
    GameObject* flowers = delay->delayedObject.Get();
    ASSERT_NE(flowers, nullptr);
    EXPECT_FALSE(flowers->ActiveSelf()) << "hidden until its delay ends";
    delay->DelaySpawn();
    game->Seconds(0.5f);
    delay->DelaySpawn();
    // Now 1.2 s after the first call but 0.7 s after the second. Had the first wait survived, it
    // would have ended at 0.75 s and the flowers would already be showing.
    game->Seconds(0.7f);
    EXPECT_FALSE(flowers->ActiveSelf()) << "0.75 s after the second call, not the first";
    game->Seconds(0.1f);
    EXPECT_TRUE(flowers->ActiveSelf());
    // Hidden again by hand, so a timer that repeated would bring them back within the following
    // second, which is longer than the delay.
    flowers->SetActive(false);
    game->Seconds(1.0f);
    EXPECT_FALSE(flowers->ActiveSelf()) << "once";

    delay->DelaySpawn();
    delay->SetEnabled(false);
    game->Seconds(1.0f);
    EXPECT_FALSE(flowers->ActiveSelf()) << "disabling drops the pending delay";
}

TEST_F(LevelScripts, AWatcherRaisesItsEventInTheFrameItSeesItsCharacterPlacedAndNeverAgain) {
    Open(16);
    GameObject* scripts = Child("Scripts");
    ASSERT_NE(scripts, nullptr);
    auto* watcher = scripts->GetComponent<Level_16>();
    ASSERT_TRUE(watcher && watcher->charController);
    auto* desk = Child("Prop2_school-desk")->GetComponent<SpriteRenderer>();
    ASSERT_NE(desk, nullptr);
    // A cast to a reference throws if the watcher holds another kind of component, so a wrong
    // setup fails here.
    auto& boy = dynamic_cast<CharController&>(*watcher->charController.Get());
    ASSERT_TRUE(player->PlaceCharacter(boy));
    EXPECT_FALSE(boy.isActive);
    // The watcher switches itself off when it raises its event, and that is what keeps it from
    // raising it again.
    EXPECT_FALSE(watcher->Enabled());
    EXPECT_FALSE(desk->flipX);
    game->Seconds(0.8f); // its delayed spawner swaps the desk 0.65 s later
    EXPECT_TRUE(desk->flipX);
    // Undoes the swap, so a second event would show. The 1.5 s that follow are more than twice the
    // spawner's 0.65 s.
    desk->flipX = false;
    game->Seconds(1.5f);
    EXPECT_FALSE(desk->flipX) << "raised once";
}

TEST_F(LevelScripts, TheTutorialCheckerHidesTheHandAfterADragOnlyOnTheTutorialLevels) {
    for (const int n : {1, 4}) {
        SCOPED_TRACE(n);
        Open(n, sdk::AdDecision::None);
        GameObject* holder = Child("TutorialChecker");
        // A level without the checker gets one on its root, so the same steps can show that it
        // stays idle outside the tutorial levels.
        auto* checker = holder ? holder->GetComponent<TutorialChecker>() : &Root()->AddComponent<TutorialChecker>();
        ASSERT_NE(checker, nullptr);
        auto* cc = Lv()->charList.front()->GetComponent<CharController>();
        const Vec2 grab = cc->Owner().transform.Position() + Vec2{0.0f, 1.0f};
        if (n == 1) game->Tap(game->ToScreen(grab)); // its first pose change arms the checker
        else checker->HasClickedTheChar();
        game->Seconds(0.6f);
        EXPECT_TRUE(checker->hasClicked);
        game->Drag(game->ToScreen(grab), game->ToScreen(grab + Vec2{0.0f, 1.5f}), 0.5f);
        GameObject* hand = Lv()->tutorialHolder.Get();
        if (n == 1) {
            // Hiding the hand is the checker's last act: it clears its flag and disables itself,
            // whereas on level 4 the same drag leaves both as they were.
            EXPECT_FALSE(checker->Enabled());
            EXPECT_FALSE(checker->hasClicked);
            ASSERT_NE(hand, nullptr);
            EXPECT_FALSE(hand->ActiveSelf());
        } else {
            EXPECT_TRUE(checker->Enabled()) << "never fires on level 4";
            EXPECT_TRUE(checker->hasClicked);
            EXPECT_FALSE(checker->isWithinTutorialLevels);
        }
    }
}

// Over an interval the read-out shows the mean of the per-frame rates; a frame that took no time is no
// sample.
TEST_F(LevelScripts, TheFrameRateReadOutAveragesEachWindowAndSkipsFramesWithoutTime) {
    Open(4, sdk::AdDecision::None);
    LogCapture log;
    auto& fps = Root()->AddComponent<FPSCheck>();
    fps.showRealTimeFPS = false;
    // Just under a second, so rounding cannot shift the window's end. One round below lasts 1/60 +
    // 1/20 = 0.0667 s; fourteen rounds and a fast frame make 0.95 s, and the fifteenth round ends
    // at 1.0 s and closes the window.
    fps.updateInterval = 0.99f;
    game->Frames(1);
    EXPECT_TRUE(log.Contains("FPSCheck: No fpsDisplay reference set."));
    log.Clear();
    // Drops what the first frame recorded, and the next line refills the countdown, so the window
    // starts exactly at the loop.
    fps.ResetStats(); // the first frame's sample
    fps.timeleft = fps.updateInterval;
    for (int i = 0; i < 16; ++i) {
        game->Frames(1, 1.0f / 60.0f);
        game->Frames(1, 1.0f / 20.0f);
        // A rate is one over the frame's time, so a zero frame has none. Counting it would spoil
        // the mean and the highest value.
        game->Frames(1, 0.0f);
    }
    ASSERT_EQ(log.Count("FPS: "), 1u);
    // Fifteen frames at 60 and fifteen at 20 average 40 as rates. Dividing 30 frames by the 1.0 s
    // they took would give 30, so this tells the two methods apart.
    EXPECT_TRUE(log.Contains("FPS: 40.00\nLowest: 20.00\nHighest: 60.00")) << log.Lines().back();
    // The two timed frames of the sixteenth round; its zero frame is not counted.
    EXPECT_EQ(fps.frames, 2) << "the next window has begun afresh";
    EXPECT_NEAR(fps.highestFPS, 60.0f, 1e-3f);
}

// Each time it is shown, the firework plays its animations in order, each for its own length; the last loops.
TEST_F(LevelScripts, TheWinFireworkPlaysItsSequenceEachTimeItIsShown) {
    Open(4, sdk::AdDecision::None);
    GameObject& holder = game->Scene().CreateObject("Firework", game->Scene().FindPath("Main/Canvas"));
    // Hidden before the components go on, so the sequence cannot start until its list is filled in
    // and the loop shows it.
    holder.SetActive(false);
    auto& graphic = holder.AddComponent<SkeletonGraphic>();
    graphic.skeletonData = "Skeletons/Hand";
    auto& firework = holder.AddComponent<WinFirework>();
    firework.skeletonGraphic = &graphic;
    firework.animationSequence = {"anim-Tap", "anim-move"};
    for (int shown = 0; shown < 2; ++shown) {
        SCOPED_TRACE(shown);
        holder.SetActive(true);
        game->Frames(1);
        EXPECT_EQ(graphic.CurrentAnimationName(), "anim-Tap");
        // Still short of the 1.2 s with the frame above included; the next 0.2 s goes past it to
        // the second animation.
        game->Seconds(1.1f); // "anim-Tap" lasts 1.2 s
        EXPECT_EQ(graphic.CurrentAnimationName(), "anim-Tap");
        game->Seconds(0.2f);
        EXPECT_EQ(graphic.CurrentAnimationName(), "anim-move");
        const TrackEntry* last = graphic.State() ? graphic.State()->Current(0) : nullptr;
        ASSERT_NE(last, nullptr);
        EXPECT_TRUE(last->loop);
        // Hidden for one frame, so the next round is a new showing and has to begin again with the
        // first animation.
        holder.SetActive(false);
        game->Frames(1);
    }
}

// Every advertisement variant is reachable through a spot the player can see and tap, clear of the
// interface, the characters and the silhouette.
TEST_F(LevelScripts, EveryVariantHasASpotClearOfThePlayOnItsLevel) {
    // Opens the game once; the loop then changes levels through the controller, without
    // advertisements.
    Open(11, sdk::AdDecision::None);
    for (const int n : {11, 12, 31, 51, 52, 56, 63}) {
        SCOPED_TRACE(n);
        GameController::instance->LoadLevel(n);
        game->Frames(2);
        test::KeepPicture(game->App(), "bonus-spot-level-" + std::to_string(n) + ".png");
        LevelAction& spot = Spot();
        const Vec2 c = spot.Owner().transform.Position();
        const Vec2 screen = game->ToScreen(c);
        // The bounds are the test screen's size in pixels, 540 by 960.
        EXPECT_TRUE(screen.x > 0 && screen.x < 540 && screen.y > 0 && screen.y < 960);
        EXPECT_FALSE(game->Scene().GetSystem<EventSystem>()->IsPointerOverUI(screen));
        auto* physics = game->Scene().GetSystem<PhysicsWorld>();
        // Probes nine points: eight on a circle of radius 0.42, an eighth of a turn apart, and the
        // centre for k = 8. For k = 2 the angle is about 1.571, a point 0.42 straight above the
        // centre.
        for (int k = 0; k <= 8; ++k) {
            const float a = static_cast<float>(k) * 0.785398f;
            const float r = k == 8 ? 0.0f : 0.42f;
            // All layers are searched, so whatever collider lies under the spot is found; the
            // spot's own object is the one allowed hit.
            for (const Collider2D* other :
                 physics->OverlapPoint(c + Vec2{r * std::cos(a), r * std::sin(a)}, Layers::ALL))
                EXPECT_EQ(&other->Owner(), &spot.Owner()) << other->Owner().Path();
        }
    }
}

} // namespace
