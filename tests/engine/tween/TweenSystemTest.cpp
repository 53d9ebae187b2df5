/*
 * Covers single tweens: their timing, loops, callbacks, ways of ending and response to bad input.
 * Many tests step the whole scene through Frames, while those about the arithmetic call Advance
 * with steps of their own. Each keeps the handles it was given and goes on asking them after the
 * tween has ended, because a handle must stay usable then. Callbacks capture locals by reference,
 * so a tween must be finished, killed or left unstepped once those locals are gone.
 */
#include "TweenFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace figura::engine::test {
namespace {

TEST_F(TweenTest, MoveRunsDelayStartUpdateCompleteInOrder) {
    GameObject& o = Make("o", {0, 0});
    std::vector<std::string> log;
    TweenHandle h = tweens->Move(&o, {4, 8}, 1.0f)
                        .SetEase(Ease::Linear)
                        .SetDelay(0.25f)
                        .OnStart([&] { log.push_back("start"); })
                        .OnComplete([&] { log.push_back("complete"); })
                        .OnKill([&] { log.push_back("kill"); });
    Frames(1); // 0.125: still waiting
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(o.transform.Position(), (Vec2{0, 0}));
    EXPECT_FLOAT_EQ(h.ElapsedDelay(), 0.125f);
    // Six frames are 0.75 s in all; less the 0.25 s delay, 0.5 s of the 1 s move has been played.
    Frames(5); // 0.75: half way
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    EXPECT_EQ(o.transform.Position(), (Vec2{2, 4}));
    EXPECT_FLOAT_EQ(h.ElapsedPercentage(), 0.5f);
    EXPECT_TRUE(h.IsPlaying());
    Frames(4);
    EXPECT_EQ(o.transform.Position(), (Vec2{4, 8}));
    EXPECT_EQ(log, (std::vector<std::string>{"start", "complete", "kill"}));
    EXPECT_FALSE(h.IsActive());
    EXPECT_FALSE(h.IsPlaying());
    // Null and inactive are different states: this handle was given a tween, which has since
    // ended.
    EXPECT_FALSE(h.IsNull());
}

// One row states what a looped tween must show after `at` seconds. Yoyo turns the odd cycles
// round: at 7.25 s seven cycles are done and the eighth runs backward, so the value is 1 - 0.25 =
// 0.75. A finished tween holds its last value, as in the row played for 3.5 s with three loops.
struct LoopCase {
    const char* name;
    int loops;
    LoopType type;
    float at;    // seconds played
    float value; // expected value of a linear 0 -> 1 tween of 1 s per cycle
    // Whole cycles played; a loop count of zero still plays, and counts, one.
    int completedLoops;
    bool finished;
};

const LoopCase LOOP_CASES[] = {
    {"restart mid second cycle", 3, LoopType::Restart, 1.25f, 0.25f, 1, false},
    {"restart ends at end", 3, LoopType::Restart, 3.5f, 1.0f, 3, true},
    {"yoyo going back", 3, LoopType::Yoyo, 1.25f, 0.75f, 1, false},
    {"yoyo even count ends at start", 2, LoopType::Yoyo, 2.5f, 0.0f, 2, true},
    {"yoyo odd count ends at end", 3, LoopType::Yoyo, 3.0f, 1.0f, 3, true},
    {"yoyo for ever", -1, LoopType::Yoyo, 7.25f, 0.75f, 7, false},
    {"restart for ever", -1, LoopType::Restart, 100.5f, 0.5f, 100, false},
    {"zero loops plays once", 0, LoopType::Restart, 2.0f, 1.0f, 1, true},
};

TEST_F(TweenTest, LoopsAndYoyoCountCycles) {
    for (const LoopCase& c : LOOP_CASES) {
        SCOPED_TRACE(c.name);
        // No row expects -1, so a tween that never writes its value fails the check.
        float v = -1.0f;
        int completes = 0;
        TweenHandle h = tweens
                            ->FromTo(
                                {}, 0.0f, 1.0f, [&](float x) { v = x; }, 1.0f)
                            .SetEase(Ease::Linear)
                            .SetLoops(c.loops, c.type)
                            .SetAutoKill(false)
                            .OnComplete([&] { ++completes; });
        // The steps are exact in binary, so t meets c.at without rounding: 1.25 s takes ten steps.
        for (float t = 0.0f; t < c.at; t += 0.125f) tweens->Advance(0.125f);
        EXPECT_NEAR(v, c.value, 1e-4);
        EXPECT_EQ(h.CompletedLoops(), c.completedLoops);
        EXPECT_EQ(h.IsComplete(), c.finished);
        EXPECT_EQ(completes, c.finished ? 1 : 0);
        // With auto-kill off, and with the endless rows, the tween would otherwise live into the
        // next row and write to a `v` and `completes` that no longer exist.
        h.Kill();
    }
}

TEST_F(TweenTest, UnevenFramesDoNotDriftAcrossLoops) {
    int completes = 0;
    float v = 0.0f;
    TweenHandle h = tweens
                        ->FromTo(
                            {}, 0.0f, 1.0f, [&](float x) { v = x; }, 0.3f)
                        .SetEase(Ease::Linear)
                        .SetLoops(10)
                        .OnComplete([&] { ++completes; });
    // 3 s in frames of 1/60 s: a cycle's leftover carries into the next, so ten cycles end within one frame
    // of 180 (losing the leftover at each of the ten turns would take up to ten frames more)
    int frames = 0;
    // The cap turns a tween that does not end into a failed check instead of a hang.
    while (h.IsActive() && frames < 1000) {
        tweens->Advance(1.0f / 60.0f);
        ++frames;
    }
    // Neither 0.3 nor 1/60 is exact in float, so rounding may move the end by one frame.
    EXPECT_NEAR(frames, 180, 1);
    EXPECT_EQ(completes, 1);
    EXPECT_FLOAT_EQ(v, 1.0f);
}

TEST_F(TweenTest, KillStopsWhereItIsAndKillCompleteJumpsToTheEnd) {
    GameObject& a = Make("a");
    GameObject& b = Make("b");
    int aDone = 0, bDone = 0, aKilled = 0;
    TweenHandle ha =
        tweens->Move(&a, {8, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++aDone; }).OnKill([&] { ++aKilled; });
    TweenHandle hb = tweens->Move(&b, {8, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++bDone; });
    // A quarter of the 1 s move: both objects stand at x = 2. The plain kill leaves a there and
    // runs OnKill but not OnComplete; the completing kill takes b to 8 and does run OnComplete.
    Frames(2);
    ha.Kill();
    hb.Kill(true);
    Frames(10);
    EXPECT_EQ(a.transform.Position(), (Vec2{2, 0}));
    EXPECT_EQ(b.transform.Position(), (Vec2{8, 0}));
    EXPECT_EQ(aDone, 0);
    EXPECT_EQ(aKilled, 1);
    EXPECT_EQ(bDone, 1);
    EXPECT_FALSE(ha.IsActive());
    ha.Kill(true); // a killed tween stays dead
    EXPECT_EQ(aDone, 0);
}

TEST_F(TweenTest, KillFromInsideItsOwnCallbacks) {
    GameObject& o = Make("o");
    int updates = 0, completes = 0;
    // Declared first so that the callbacks can capture it and find the assigned handle when they
    // run.
    TweenHandle h;
    h = tweens->Move(&o, {8, 0}, 1.0f).SetEase(Ease::Linear).OnUpdate([&] {
        // The jump to the end calls this callback again from within itself. The counter is then 3,
        // so the test against exactly 2 keeps it from killing a second time.
        if (++updates == 2) h.Kill(true); // completes from inside the update, then dies
    });
    h.OnComplete([&] {
        ++completes;
        h.Kill();                       // already dying: harmless
        tweens->Move(&o, {0, 0}, 1.0f); // and making new tweens from a callback is fine
    });
    Frames(10);
    EXPECT_EQ(updates, 3); // the jump to the end is one more update
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, DestroyedTargetEndsTweenWithoutCallbacks) {
    GameObject& o = Make("o");
    auto& sprite = o.AddComponent<FakeSprite>();
    int calls = 0;
    const auto count = [&] { ++calls; };
    TweenHandle move = tweens->Move(&o, {8, 0}, 1.0f).OnUpdate(count).OnComplete(count).OnKill(count);
    TweenHandle fade = tweens->Fade(sprite, 0.0f, 1.0f).OnUpdate(count).OnComplete(count);
    TweenHandle seq = tweens->Sequence().Append(tweens->Scale(&o, 2.0f, 1.0f)).AppendCallback(count);
    Frames(2);
    // Updates have already been counted by now. What matters is that the number stays put from the
    // destruction on, including OnComplete and OnKill.
    const int before = calls;
    scene.Destroy(o);
    // The handles are asked before the next frame: destroying the target ends its tweens at once,
    // and the sequence holding a step on it as well.
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(fade.IsActive());
    EXPECT_FALSE(seq.IsActive());
    Frames(20);
    EXPECT_EQ(calls, before);
    EXPECT_EQ(tweens->ActiveCount(), 0u);
    move.Kill(true); // handles to freed tweens read as none
    EXPECT_FALSE(move.IsPlaying());
}

TEST_F(TweenTest, LinkedOwnerDestroyedEndsTheTween) {
    GameObject& owner = Make("owner");
    int calls = 0;
    // A delayed call moves no object, so the last argument ties its life to an owner. Eight frames
    // are 1 s, well past the 0.5 s at which it would have fired.
    TweenHandle h = tweens->DelayedCall(
        0.5f, [&] { ++calls; }, &owner);
    scene.Destroy(owner);
    Frames(8);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, KeepsRunningOnAnInactiveObject) {
    GameObject& o = Make("o");
    o.SetActive(false);
    tweens->LocalMove(&o, {1, 1}, 0.5f);
    Frames(4);
    EXPECT_EQ(o.transform.LocalPosition(), (Vec2{1, 1}));
}

TEST_F(TweenTest, FadesScalesRotatesAndFollowsPaths) {
    GameObject& o = Make("o", {0, 0});
    auto& sprite = o.AddComponent<FakeSprite>();
    o.transform.SetLocalRotation(350.0f);
    // Only the object is given here; the fade must find the sprite on it through the FakeSprite
    // type that the fixture registered.
    tweens->Fade(ObjectRef(&o), 0.0f, 1.0f).SetEase(Ease::Linear);
    tweens->Scale(&o, 3.0f, 1.0f).SetEase(Ease::Linear);
    // From 350 to 10 the short way is +20 degrees, so the angle passes 360 half way and ends at
    // 370. It is not wrapped back into 0 to 360.
    tweens->Rotate(&o, 10.0f, 1.0f).SetEase(Ease::Linear); // the short way: through 360
    // two legs of length 4 and 4: half the time is the corner
    tweens->Path(&o, {{4, 0}, {4, 4}}, 1.0f).SetEase(Ease::Linear);
    Frames(4);
    EXPECT_FLOAT_EQ(sprite.Alpha(), 0.5f);
    EXPECT_EQ(o.transform.LocalScale(), (Vec2{2, 2}));
    EXPECT_FLOAT_EQ(o.transform.LocalRotation(), 360.0f);
    EXPECT_NEAR(o.transform.Position().x, 4.0f, 1e-5);
    EXPECT_NEAR(o.transform.Position().y, 0.0f, 1e-5);
    Frames(4);
    EXPECT_FLOAT_EQ(sprite.Alpha(), 0.0f);
    EXPECT_FLOAT_EQ(o.transform.LocalRotation(), 370.0f);
    EXPECT_NEAR(o.transform.Position().y, 4.0f, 1e-5);
}

TEST_F(TweenTest, RestartPauseAndRelative) {
    GameObject& o = Make("o", {1, 0});
    // Relative means the 2 is added to the start value: 1 + 2 = 3, with 2 reached half way.
    TweenHandle h = tweens->LocalMoveX(&o, 2.0f, 1.0f).SetEase(Ease::Linear).SetRelative().SetAutoKill(false);
    Frames(4);
    EXPECT_EQ(o.transform.LocalPosition(), (Vec2{2, 0}));
    h.Pause();
    Frames(4);
    EXPECT_EQ(o.transform.LocalPosition(), (Vec2{2, 0}));
    EXPECT_FALSE(h.IsPlaying());
    // Restart also lifts the pause, as the eight frames below play the tween to its end. Had the
    // start been taken again from where the object stood, at 2, the end would be 4 and not 3.
    h.Restart(); // back to the start values, not recaptured
    EXPECT_EQ(o.transform.LocalPosition(), (Vec2{1, 0}));
    Frames(8);
    EXPECT_EQ(o.transform.LocalPosition(), (Vec2{3, 0}));
    EXPECT_TRUE(h.IsActive());
    EXPECT_TRUE(h.IsComplete());
}

TEST_F(TweenTest, KillTweensOfTargetsOnlyThatObjectOrComponent) {
    GameObject& a = Make("a");
    GameObject& b = Make("b");
    auto& sprite = a.AddComponent<FakeSprite>();
    TweenHandle move = tweens->Move(&a, {1, 1}, 1.0f);
    TweenHandle fade = tweens->Fade(sprite, 0.0f, 1.0f);
    TweenHandle other = tweens->Move(&b, {1, 1}, 1.0f);
    // Killing by component takes the fade and spares the move of the object that carries it.
    // Killing by object afterwards finds just the move, hence 1 again.
    EXPECT_EQ(tweens->KillTweensOf(static_cast<const Component&>(sprite)), 1);
    EXPECT_TRUE(move.IsActive());
    EXPECT_FALSE(fade.IsActive());
    EXPECT_EQ(tweens->KillTweensOf(&a), 1);
    EXPECT_FALSE(move.IsActive());
    EXPECT_TRUE(other.IsActive());
    EXPECT_TRUE(tweens->IsTweening(&b));
    EXPECT_FALSE(tweens->IsTweening(&a));
}

TEST_F(TweenTest, BadInputIsLoggedAndSurvived) {
    LogCapture capture;
    GameObject& o = Make("o");
    ObjectRef gone = o.Ref();
    scene.Destroy(o);
    EXPECT_TRUE(tweens->Move(gone, {1, 1}, 1.0f).IsNull());
    EXPECT_TRUE(tweens->Fade(static_cast<FakeSprite*>(nullptr), 0.0f, 1.0f).IsNull());
    GameObject& p = Make("p");
    EXPECT_TRUE(tweens->Move(&p, {std::nanf(""), 0}, 1.0f).IsNull());
    // An end value that is NaN yields no tween, but a NaN duration or delay counts as zero and the
    // tween lives on.
    TweenHandle nanDuration = tweens->Move(&p, {1, 1}, std::nanf("")).SetDelay(std::nanf(""));
    EXPECT_TRUE(nanDuration.IsActive());
    Frames(1);
    EXPECT_EQ(p.transform.Position(), (Vec2{1, 1})); // zero length: done at the first frame
    tweens->Advance(std::nanf(""));
    // One line for each bad input so far: the destroyed target, the null sprite, the NaN end
    // value, the NaN duration, the NaN delay and the NaN time step.
    EXPECT_GE(capture.Lines().size(), 6u);
    // A handle that was never given a tween accepts the same calls and can still be chained.
    TweenHandle none;
    none.Kill(true);
    none.Restart();
    EXPECT_FALSE(none.SetEase(Ease::InBack).IsActive());
}

TEST_F(TweenTest, PlaceholderIsPresentButNeverRunning) {
    TweenHandle h = tweens->Placeholder();
    // Code that tests for null sees a tween, while code that asks whether it runs sees none, now
    // and after a frame.
    EXPECT_FALSE(h.IsNull());
    EXPECT_FALSE(h.IsActive());
    EXPECT_FALSE(h.IsPlaying());
    Frames(1);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, ElapsedIgnoresTheDelay) {
    GameObject& o = Make("o");
    bool freed = false;
    TweenHandle h;
    h = tweens->Move(&o, {1, 0}, 0.2f).SetDelay(0.5f).OnUpdate([&] {
        if (h.ElapsedPercentage() >= 0.8f) freed = true;
    });
    tweens->Advance(0.6f);
    // 0.6 s less the 0.5 s delay is 0.1 s, or 50 %. If the delay counted, 0.6 of 0.7 s would be 86
    // % and would pass the 0.8 mark. The next 0.07 s brings it to 0.17 s, or 85 %.
    EXPECT_FALSE(freed);
    EXPECT_NEAR(h.Elapsed(), 0.1f, 1e-5);
    tweens->Advance(0.07f);
    EXPECT_TRUE(freed);
}

TEST_F(TweenTest, ManyTweensMadeInsideACallbackAreSafe) {
    GameObject& o = Make("o");
    int done = 0;
    tweens->DelayedCall(0.1f, [&] {
        // The system grows by 500 tweens while it is still inside the update that runs this
        // callback, so nothing it holds across the call may depend on its storage staying put.
        for (int i = 0; i < 500; ++i) tweens->LocalMove(&o, {1, 0}, 0.1f).OnComplete([&] { ++done; });
    });
    Frames(4);
    EXPECT_EQ(done, 500);
    EXPECT_EQ(tweens->ActiveCount(), 0u);
}

} // namespace
} // namespace figura::engine::test
