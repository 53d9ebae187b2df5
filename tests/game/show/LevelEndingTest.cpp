// The closing scenes of levels: each ending level shows its ending object before the win screen; level 38 holds
// the win for its flight; the general form's timeline on a level of our own making; level 8's second figure
// leaves with the character; the falling object of level 64.
#include "engine/assets/ComponentBindings.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SilentBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "game/flow/UIController.h"
#include "game/flow/WinPopup.h"
#include "game/puzzle/BaseCharDataHolder.h"
#include "game/puzzle/CharController.h"
#include "game/show/LevelEndAnim.h"
#include "game/show/LevelEndAnim_38.h"
#include "game/show/LevelEndAnim_8.h"
#include "game/show/Level_64_Apple.h"
#include "game/show/SoundManager.h"
#include "tests/game/show/ShowScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace figura;
using namespace figura::engine;

namespace {

/// Counts the calls of a configured event list.
class EndingCounter final : public Component {
public:
    int count = 0;
    void Count() { ++count; }
    static void RegisterBindings(ComponentBindings<EndingCounter>& b) { b.Operation<&EndingCounter::Count>("Count"); }
};

// Drives whole levels frame by frame. Play opens a level, Win pushes it into its win sequence, and
// Until with Playing measures when each step of an ending arrives. The helpers ask Lv() again on
// each call and keep no level pointer, so a test may call Play several times.
class LevelEnding : public test::ShowScene {
protected:
    GameObject& Root() { return Lv()->Owner(); }
    GameObject* Child(std::string_view path) { return Root().FindPath(path); }
    SkeletonAnimation* Skeleton(std::string_view path) {
        GameObject* o = Child(path);
        return o ? o->GetComponent<SkeletonAnimation>() : nullptr;
    }
    // An unknown path or an object without a skeleton gives an empty string, so a wait on a name
    // simply runs into its time limit instead of crashing.
    std::string Playing(std::string_view path) {
        SkeletonAnimation* k = Skeleton(path);
        return k ? std::string(k->CurrentAnimationName()) : "";
    }
    /// Every character placed: returns when the next periodic check starts the win sequence.
    void Win() {
        // Sets the counter directly instead of dragging, so the characters stay where they are. A
        // test that cares how the scene looks calls Settle first.
        Lv()->currentCharToBePoseCount = Lv()->charToBePoseCount;
        // Steps single frames and stops at the first one with the routine set, so a caller that
        // reads Now() straight afterwards has the moment of the check to within a frame.
        for (int i = 0; i < 60 && !Lv()->winGameSequenceRoutine; ++i) game->Frames(1);
        ASSERT_TRUE(Lv()->winGameSequenceRoutine);
    }
    /// Every character stands on its settle point, as after its drop.
    void Settle() {
        // Entries without a controller or a data holder are left where they stand, but each
        // reference in the list must still point at a live object.
        for (const ObjectRef& ref : Lv()->charList)
            if (auto* cc = ref.Get()->GetComponent<CharController>(); cc && cc->dataHolderScriptableObj)
                ref.Get()->transform.SetPosition(cc->dataHolderScriptableObj->winSettelPosition);
    }
    double Now() { return game->Scene().clock.Time(); }
    /// Frames until `done`, at most `seconds`; the game time it took, or -1.
    double Until(const std::function<bool()>& done, double seconds) {
        // The condition is tested before the first frame, so something already true returns 0.
        // That is why callers compare with >= 0 and failure is -1. A timeout is noticed after the
        // limit has passed, up to one frame late.
        const double from = Now();
        while (!done()) {
            if (Now() - from > seconds) return -1;
            game->Frames(1);
        }
        return Now() - from;
    }
    bool WinScreen() {
        const WinPopup* w = UIController::instance ? UIController::instance->winPopup.Get() : nullptr;
        return w && w->Owner().ActiveInHierarchy();
    }
    EventList CountingList(GameObject& host) {
        // Registering is guarded because the helper can be called more than once against the same
        // registry.
        if (!game->App().Registry().Find<EndingCounter>())
            game->App().Registry().Register<EndingCounter>("EndingCounter");
        auto& counter = host.AddComponent<EndingCounter>();
        const ComponentTypeInfo* type = game->App().Registry().Find<EndingCounter>();
        EventList list;
        // The list calls by object, type and operation name, so "Count" has to match the name
        // given in RegisterBindings, and the lookup needs the registration above.
        list.Add(counter.Owner(), *type, *type->Operation("Count"));
        return list;
    }
    SilentBackend& Silent() { return *game->Scene().GetSystem<AudioSystem>()->Silent(); }
    // Compares full clip names against everything logged since the last ClearLog. Clear the log
    // first when a clip could have been played earlier.
    bool Played(const std::string& clip) {
        for (const std::string& c : Silent().PlayedClips())
            if (c == clip) return true;
        return false;
    }
};

// One step at 60 frames per second. Times found by polling are late by up to a frame, so the
// tolerances below are multiples of this.
constexpr double FRAME = 1.0 / 60.0;

} // namespace

TEST_F(LevelEnding, EachEndingLevelShowsItsEndingObjectBeforeTheWinScreen) {
    struct Case {
        int level;
        const char* object;
        float shot; ///< seconds after it comes on, for the picture
    };
    // Each shot must end before the win screen comes. Level 38 can afford 2.6 s: its object is
    // playing 0.5 s after the check, so the picture falls near 3.1 s, ahead of the win at 4.4 s.
    const Case cases[] = {{8, "EndingBalloons", 0.3f},
                          {24, "EndingParty", 0.5f},
                          {38, "EndingFly", 2.6f},
                          {40, "EndingGrandpa", 0.4f},
                          {64, "EndingUfo", 0.15f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Play(c.level);
        GameObject* ending = Child(c.object);
        ASSERT_NE(ending, nullptr);
        EXPECT_FALSE(ending->ActiveInHierarchy()) << "hidden while the level is played";
        // Win alone moves nobody, so without this the pictures would show the characters at their
        // starting places.
        Settle();
        // Opened after Play, so messages from loading the level are not counted, while those from
        // the ending and the board are.
        LogCapture log;
        Win();
        ASSERT_GE(Until([&] { return ending->ActiveInHierarchy(); }, 3.0), 0) << "the ending never came";
        EXPECT_FALSE(WinScreen());
        game->Seconds(c.shot);
        EXPECT_FALSE(WinScreen()) << "the scene is seen before the win screen covers it";
        test::KeepPicture(game->App(), "ending-" + std::to_string(c.level) + ".png");
        EXPECT_GE(Until([&] { return WinScreen(); }, 7.0), 0) << "the win screen follows";
        game->Seconds(1.0f);
        test::KeepPicture(game->App(), "ending-" + std::to_string(c.level) + "-board.png");
        EXPECT_EQ(log.Count("Animation not found"), 0u) << "every figure has what its ending plays";
    }
}

TEST_F(LevelEnding, Level38HoldsTheWinFourSecondsWhileItsFigureFliesThenLoops) {
    Play(38);
    EXPECT_EQ(Lv()->levelType, LevelType::LevelSpecialEnd);
    GameObject* police = Child("Policeman");
    ASSERT_NE(police, nullptr);
    const float groundY = police->transform.Position().y;
    Win();
    // The zero point for the whole test. Each later time is measured from here and not from the
    // previous step, so polling errors do not add up.
    const double checked = Now();
    ASSERT_GE(Until([&] { return Playing("EndingFly") == "fly"; }, 1.0), 0);
    EXPECT_NEAR(Now() - checked, 0.5, 2 * FRAME) << "after the 0.5 s fade";
    // Read while "fly" is still on the track; once the loop starts, Current(0) describes that
    // animation instead.
    const float flyLength = Skeleton("EndingFly")->State()->Current(0)->Duration();
    ASSERT_GE(Until([&] { return Playing("EndingFly") == "loop"; }, 2.0), 0);
    EXPECT_NEAR(Now() - checked, 0.5 + flyLength, 2 * FRAME);
    EXPECT_TRUE(Skeleton("EndingFly")->State()->Current(0)->loop);
    ASSERT_GE(Until([&] { return Playing("Policeman") == "z-s4-38-3-ending-win"; }, 1.5), 0);
    EXPECT_NEAR(Now() - checked, 0.5 + flyLength + 1.0, 2 * FRAME) << "the second figure takes off 1 s later";
    // Runs on to 4.35 s after the check whatever the waits above used up: with 3.0 s gone it steps
    // 1.35 s. The next 0.1 s then crosses 4.4 s, so the two checks enclose the moment from both
    // sides.
    game->Seconds(4.4f - static_cast<float>(Now() - checked) - 0.05f);
    EXPECT_FALSE(Lv()->isWin) << "still flying";
    game->Seconds(0.1f);
    EXPECT_TRUE(Lv()->isWin) << "the level counts 4.4 s after its check";
    EXPECT_GT(police->transform.Position().y, groundY + 1.0f) << "climbing";
}

TEST_F(LevelEnding, Level38sSecondFigureClimbsAndThenHoversOnItsOwnCall) {
    Play(38);
    auto* ending = Root().GetComponent<LevelEndAnim_38>();
    ASSERT_NE(ending, nullptr);
    GameObject* police = Child("Policeman");
    const float y0 = police->transform.Position().y;
    // Called without a win, so the 1 s wait counts from this line and no fade comes before it.
    ending->PolicemanAnim();
    game->Seconds(0.95f);
    EXPECT_FLOAT_EQ(police->transform.Position().y, y0) << "waits 1 s";
    // Now 0.95 + 0.1 + 2.0 = 3.05 s after the call, which is 2.05 s into the climb. Half the
    // height at this point means the whole climb takes about 4 s.
    game->Seconds(0.1f + 2.0f);
    EXPECT_NEAR(police->transform.Position().y, y0 + LevelEndAnim_38::CLIMB / 2, 0.05f) << "a linear climb";
    // At 5.05 s the climb is over. Sampling any earlier would put climbing heights into the
    // minimum.
    game->Seconds(2.0f);
    // Starts low at the largest float and high at its negative, so the first sample replaces both.
    float low = std::numeric_limits<float>::max(), high = -low;
    // Five seconds of samples, one per frame, have to take in both ends of the hover. A sample may
    // miss the exact turning point, hence the 0.02 tolerance.
    for (int i = 0; i < 60 * 5; ++i) {
        game->Frames(1);
        low = std::min(low, police->transform.Position().y);
        high = std::max(high, police->transform.Position().y);
    }
    EXPECT_NEAR(low, y0 + 2.7f, 0.02f);
    EXPECT_NEAR(high, y0 + 2.9f, 0.02f) << "hovers 0.2 units up and back";
}

TEST_F(LevelEnding, TheGeneralEndingFadesBringsItsObjectInThenPlaysAndWalksOffLaughing) {
    struct Case {
        int sprites;
        int calls; ///< each fading picture brings the ending object in once more
    };
    for (const Case& c : {Case{1, 1}, Case{2, 2}}) {
        SCOPED_TRACE(c.sprites);
        // Reopened for each case, because the run before has walked the character away and left
        // its own objects in the level.
        Play(5);
        GameObject& root = Root();
        GameObject* boy = Lv()->charList.front().Get();
        SkeletonAnimation* skel = boy->GetComponent<SkeletonAnimation>();
        const auto* cc = boy->GetComponent<CharController>();
        GameObject& host = game->Scene().CreateObject("Ending", &root);
        auto& ending = host.AddComponent<LevelEndAnim>();
        for (int i = 0; i < c.sprites; ++i) {
            GameObject& pic = game->Scene().CreateObject("Picture" + std::to_string(i), &root);
            ending.spriteRenderers.emplace_back(&pic.AddComponent<SpriteRenderer>());
        }
        GameObject& object = game->Scene().CreateObject("EndingObject", &root);
        auto& objectSprite = object.AddComponent<SpriteRenderer>();
        object.SetActive(false);
        GameObject& decoy = game->Scene().CreateObject("Other", &root);
        decoy.SetActive(false);
        // Both objects are in the list, but only the one whose name fits objectNameCriteria may
        // come on. The decoy proves that the name is checked.
        ending.objectsToActivate = {decoy.Ref(), object.Ref()};
        ending.objectNameCriteria = "EndingObject";
        ending.skeletonAnimations = {skel};
        // Built from the character's own list, which needs at least two entries: if entry 1 is
        // "x", the ending is "x-win", followed by entry 0 as the walking loop.
        ending.firstRequestedAnimName = cc->posAnimNameHolderList[1] + "-win";
        ending.secondRequestedAnimName = cc->posAnimNameHolderList[0];
        ending.ExtraCall = CountingList(host);
        // A reference, so later checks see the live value. It must come after CountingList, which
        // adds the counter to the host.
        const int& calls = host.GetComponent<EndingCounter>()->count;
        game->Frames(1);
        Silent().ClearLog();
        const Vec2 start = boy->transform.Position();

        ending.PlaySpecialEndAnim();
        // The checks sit 0.05 s either side of each event: 0.45 and 0.55 s for the switch at 0.5,
        // 0.95 and 1.05 s for the call at 1.0, 1.75 and 1.85 s for the return at 1.8.
        game->Seconds(0.45f);
        EXPECT_FALSE(object.ActiveInHierarchy());
        EXPECT_GT(skel->Tint().a, 0.0f);
        game->Seconds(0.1f);
        EXPECT_TRUE(object.ActiveInHierarchy()) << "on at 0.5 s";
        EXPECT_FALSE(decoy.ActiveInHierarchy());
        // Only about 0.05 s into its fade, so a low alpha shows that the object does not pop in at
        // full strength.
        EXPECT_LT(objectSprite.Alpha(), 0.3f) << "and fading in";
        EXPECT_FLOAT_EQ(skel->Tint().a, 0.0f) << "the character has faded out";
        game->Seconds(0.4f);
        EXPECT_EQ(calls, 0);
        game->Seconds(0.1f);
        EXPECT_EQ(calls, c.calls) << "at 1.0 s";
        EXPECT_EQ(skel->CurrentAnimationName(), ending.firstRequestedAnimName) << "queued";
        EXPECT_FLOAT_EQ(skel->Tint().a, 0.0f);
        game->Seconds(0.7f);
        EXPECT_FLOAT_EQ(skel->Tint().a, 0.0f) << "unseen until 1.8 s";
        game->Seconds(0.1f);
        EXPECT_FLOAT_EQ(skel->Tint().a, 1.0f) << "back at 1.8 s";
        EXPECT_GT(skel->State()->Current(0)->trackTime, 0.0f) << "and playing";
        const float length = skel->State()->Current(0)->Duration();
        // With the animation starting at 1.8 s and the clock at 1.85 s, this stops 0.05 s before
        // its end. The 0.15 s step further down then lands 0.1 s past it, when the walk has begun.
        game->Seconds(length - 0.1f);
        EXPECT_EQ(skel->CurrentAnimationName(), ending.firstRequestedAnimName);
        EXPECT_FALSE(Played("Sounds/Voice/laugh_5"));
        game->Seconds(0.15f);
        EXPECT_EQ(skel->CurrentAnimationName(), ending.secondRequestedAnimName) << "the loop after the end";
        EXPECT_TRUE(Played("Sounds/Voice/laugh_5")) << "the level's laugh as it walks";
        EXPECT_LT(boy->transform.Position().x, start.x) << "walking left";
        // About 1.1 s into a walk of 1 s, so the move has finished and the tight tolerance on the
        // distance is fair.
        game->Seconds(1.0f);
        EXPECT_NEAR(boy->transform.Position().x, start.x - 5.0f, 1e-3f) << "5 units in 1 s";
        EXPECT_NEAR(boy->transform.Position().y, start.y, 1e-3f);
    }
}

TEST_F(LevelEnding, Level8sCharacterLeaves0_7sBeforeTheSecondFiguresEndingEndsAndCarriesIt) {
    Play(8);
    auto* ending = Root().GetComponent<LevelEndAnim_8>();
    ASSERT_NE(ending, nullptr);
    GameObject* boy = Child("Boy");
    GameObject* kid = Child("Kid");
    ASSERT_TRUE(boy && kid);
    // Cleared before the win, so the start clip found below was played by the ending and not while
    // the level opened.
    Silent().ClearLog();
    Win();
    ASSERT_GE(Until([&] { return Playing("Kid") == "ending_0"; }, 2.0), 0);
    const double firstEnded = Now();
    EXPECT_EQ(Playing("Boy"), ending->firstRequestedAnimName) << "his own ending played to its end first";
    EXPECT_TRUE(Played(SoundManager::instance->levelStartholderList.front()->Name())) << "the chapter's start clip";
    EXPECT_TRUE(Child("EndingBalloons")->ActiveInHierarchy());
    // Taken now, because "ending_1" has replaced this animation by the time its length is needed
    // for the wait.
    const float ending0 = Skeleton("Kid")->State()->Current(0)->Duration();
    const Vec2 kidAt = kid->transform.Position();
    const Vec2 boyAt = boy->transform.Position();
    ASSERT_GE(Until([&] { return Playing("Boy") == ending->secondRequestedAnimName; }, 3.0), 0);
    // For example, an "ending_0" of 3.0 s gives a wait of 2.3 s. Both ends of the span are found
    // by polling, so the tolerance is wider than a single frame.
    EXPECT_NEAR(Now() - firstEnded, LevelEndAnim_8::LeaveWait(ending0), 2.5 * FRAME);
    EXPECT_EQ(kid->GetComponent<SkeletonAnimation>()->CurrentAnimationName(), "ending_1");
    EXPECT_EQ(kid->Parent(), boy) << "carried";
    // World positions are compared: becoming a child of the character must not make the second
    // figure jump.
    const Vec2 offset{kid->transform.Position().x - boy->transform.Position().x,
                      kid->transform.Position().y - boy->transform.Position().y};
    EXPECT_NEAR(offset.x, kidAt.x - boyAt.x, 1e-3f) << "where it stood";
    // halfway, before the win screen takes the level onto its board
    game->Seconds(1.0f);
    EXPECT_FALSE(WinScreen());
    // The move runs at 2 units per second on each axis. One frame of late detection is worth about
    // 0.033 units, which the 0.05 tolerance covers.
    EXPECT_NEAR(boy->transform.Position().x, boyAt.x + 2.0f, 0.05f);
    EXPECT_NEAR(boy->transform.Position().y, boyAt.y + 2.0f, 0.05f) << "up and to the right, linearly";
    EXPECT_NEAR(kid->transform.Position().x - boy->transform.Position().x, kidAt.x - boyAt.x, 1e-3f)
        << "travels with him";
    EXPECT_NEAR(kid->transform.Position().y - boy->transform.Position().y, kidAt.y - boyAt.y, 1e-3f);
    EXPECT_GT(Child("EndingBalloons")->GetComponent<SpriteRenderer>()->Alpha(), 0.8f) << "faded in";
}

TEST_F(LevelEnding, Level8sWaitIsNeverNegative) {
    struct Case {
        float ending0;
        float wait;
    };
    // The wait is the length less 0.7 s, held at zero: 3.0 gives 2.3, while 0.3 would give -0.4
    // and becomes 0. NaN must also end as 0, or it would reach the timing as a wait.
    for (const Case& c : {Case{3.0f, 2.3f}, Case{0.7f, 0.0f}, Case{0.3f, 0.0f}, Case{0.0f, 0.0f},
                          Case{std::numeric_limits<float>::quiet_NaN(), 0.0f}})
        EXPECT_FLOAT_EQ(LevelEndAnim_8::LeaveWait(c.ending0), c.wait) << c.ending0;

    // a second figure without "ending_0": the character leaves as soon as his own ending ends
    Play(8);
    auto* ending = Root().GetComponent<LevelEndAnim_8>();
    GameObject& stranger = game->Scene().CreateObject("Stranger", &Root());
    auto& skel = stranger.AddComponent<SkeletonAnimation>();
    skel.skeletonData = "Skeletons/Hand";
    // The skeleton is given by name, so the component gets a frame to load it before it is checked
    // and handed to the ending.
    game->Frames(1);
    ASSERT_TRUE(skel.IsValid());
    ending->secondrayObjectSkeletonAnim = &skel;
    ending->PlaySpecialEndAnim();
    ASSERT_GE(Until([&] { return Playing("Boy") == ending->firstRequestedAnimName; }, 1.0), 0);
    const float first = Skeleton("Boy")->State()->Current(0)->Duration();
    const double started = Now();
    ASSERT_GE(Until([&] { return Playing("Boy") == ending->secondRequestedAnimName; }, 3.0), 0);
    // The name shows as soon as the animation is queued, ANIM_DELAY before it plays, so the span
    // is that delay plus the full length, with nothing added for the missing "ending_0".
    EXPECT_NEAR(Now() - started, LevelEndAnim_8::ANIM_DELAY + first, 2.5 * FRAME);
    EXPECT_EQ(stranger.Parent(), Child("Boy"));
}

TEST_F(LevelEnding, Level64sFallingObjectDropsWhenItStartsAndAgainAfterEachFadeIn) {
    Play(64);
    GameObject* apple = Child("EndingUfo/Apple");
    ASSERT_NE(apple, nullptr);
    // Taken before the ending moves anything. Both drops are measured from here, and they add up:
    // 1.2 units after the first, 2.4 after the second.
    const Vec2 hung = apple->transform.Position();
    Win();
    ASSERT_GE(Until([&] { return Child("EndingUfo")->ActiveInHierarchy(); }, 2.0), 0);
    game->Seconds(0.3f);
    EXPECT_NEAR(apple->transform.Position().y, hung.y - 1.2f, 1e-3f) << "dropped 1.2 units";
    auto* script = apple->GetComponent<Level_64_Apple>();
    ASSERT_NE(script, nullptr);
    auto& sprite = *apple->GetComponent<SpriteRenderer>();
    // Made invisible first, so an alpha of 1 a frame later can only be the work of FadeInObject.
    sprite.SetAlpha(0.0f);
    // Installed after the first drop has ended, so the count of 1 belongs to the second drop
    // alone.
    script->onMoveComplete = CountingList(*apple);
    script->FadeInObject();
    game->Frames(1);
    EXPECT_FLOAT_EQ(sprite.Alpha(), 1.0f) << "shown at once";
    game->Seconds(0.25f);
    EXPECT_NEAR(apple->transform.Position().y, hung.y - 2.4f, 1e-3f) << "and dropped again";
    EXPECT_EQ(apple->GetComponent<EndingCounter>()->count, 1);
}
