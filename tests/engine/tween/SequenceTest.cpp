/*
 * Plays sequences of tweens, callbacks and pauses against a clock that the tests turn by hand.
 * Tick steps the tween system directly, 0.125 s at a time, without ticking the scene, and keeps
 * the fixture's own time beside it. Callbacks made by Mark write their text and that time into a
 * shared event log, which a test then compares as a whole. The step is exact in binary, so times
 * and many positions can be compared for equality.
 */
#include "TweenFixture.h"

#include <string>
#include <vector>

namespace figura::engine::test {
namespace {

struct Event {
    std::string what;
    float at;
    bool operator==(const Event&) const = default;
};

class SequenceTest : public TweenTest {
protected:
    void Tick(int n) {
        for (int i = 0; i < n; ++i) {
            // The clock moves before Advance, so a callback is stamped with the end of the step it
            // fires in: one due at 0 s reads 0.125.
            now += 0.125f;
            tweens->Advance(0.125f);
        }
    }
    std::function<void()> Mark(std::string what) {
        // The callback owns its copy of the text but holds a plain pointer to the fixture, so it
        // must not run after the test has ended.
        return [this, what] { events.push_back({what, now}); };
    }
    float now = 0.0f;
    std::vector<Event> events;
};

TEST_F(SequenceTest, StepsAndCallbacksRunInTimeOrder) {
    GameObject& a = Make("a");
    GameObject& b = Make("b");
    TweenHandle moveA = tweens->Move(&a, {4, 0}, 1.0f).SetEase(Ease::Linear).OnComplete(Mark("a done"));
    TweenHandle moveB = tweens->Move(&b, {0, 2}, 0.5f).SetEase(Ease::Linear).OnStart(Mark("b start"));
    // Append puts moveA at 0 s and Join starts moveB alongside it. The first callback then lands
    // at 1.0 s, the interval moves the end to 1.5 s and the second callback lands there.
    // InsertCallback takes an absolute time, so 0.25 s holds although it is added last.
    TweenHandle seq = tweens->Sequence()
                          .Append(moveA)
                          .Join(moveB)
                          .AppendCallback(Mark("cb 1.0"))
                          .AppendInterval(0.5f)
                          .AppendCallback(Mark("cb 1.5"))
                          .InsertCallback(0.25f, Mark("cb 0.25"))
                          .OnStart(Mark("seq start"))
                          .OnComplete(Mark("seq done"));
    EXPECT_FLOAT_EQ(seq.Duration(), 1.5f);
    Tick(4);
    EXPECT_EQ(a.transform.Position(), (Vec2{2, 0}));
    EXPECT_EQ(b.transform.Position(), (Vec2{0, 2}));
    Tick(8);
    // Order matters among equal times too: a step's completion comes before the callback appended
    // after it, and the sequence's own completion comes last.
    const std::vector<Event> expected = {
        {"seq start", 0.125f}, {"b start", 0.125f}, {"cb 0.25", 0.25f}, {"a done", 1.0f},
        {"cb 1.0", 1.0f},      {"cb 1.5", 1.5f},    {"seq done", 1.5f},
    };
    EXPECT_EQ(events, expected);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, EndlessRestartLoopRewindsAndRepeats) {
    // the tutorial hand: move after 0.3 s, hide, pause, show back at home; for ever
    GameObject& hand = Make("hand", {0, 0});
    int shown = 0, hidden = 0;
    TweenHandle seq = tweens->Sequence()
                          .Append(tweens->Move(&hand, {5, 0}, 1.0f).SetDelay(0.25f).SetEase(Ease::InOutQuad))
                          .AppendCallback([&] {
                              hand.SetActive(false);
                              ++hidden;
                          })
                          .AppendInterval(0.5f)
                          .AppendCallback([&] {
                              hand.SetActive(true);
                              hand.transform.SetPosition({0, 0});
                              ++shown;
                          })
                          .SetLoops(-1);
    // One cycle counts the step's delay: 0.25 + 1.0 + 0.5 = 1.75 s, or 14 ticks. The false
    // argument asks for a single cycle, as the loop has no end.
    EXPECT_FLOAT_EQ(seq.Duration(false), 1.75f);
    // The third show is due at 5.25 s, the end of the third cycle, and the fourth hide not until
    // 6.5 s, so both counters stand at 3. The remaining 0.75 s is 0.25 s of delay and half of the
    // move.
    Tick(14 * 3 + 6); // three cycles and 0.75 s
    EXPECT_EQ(hidden, 3);
    EXPECT_EQ(shown, 3);
    EXPECT_TRUE(hand.ActiveSelf());
    EXPECT_NEAR(hand.transform.Position().x, 5.0f * EvaluateEase(Ease::InOutQuad, 0.5f), 1e-4);
    EXPECT_TRUE(seq.IsPlaying());
}

TEST_F(SequenceTest, YoyoLoopHoversBackAndForth) {
    GameObject& fig = Make("fig", {0, 1});
    tweens->Sequence()
        .Append(tweens->MoveY(&fig, 1.5f, 1.0f).SetEase(Ease::Linear))
        .Append(tweens->MoveY(&fig, 1.0f, 1.0f).SetEase(Ease::Linear))
        .AppendInterval(0.25f)
        .SetLoops(-1, LoopType::Yoyo);
    Tick(4);
    EXPECT_FLOAT_EQ(fig.transform.Position().y, 1.25f);
    Tick(8); // 1.5 s: on the way back down
    EXPECT_FLOAT_EQ(fig.transform.Position().y, 1.25f);
    // one cycle is 2.25 s; the second plays backward: at 2.75 s it is 0.5 s into it, timeline 1.75
    Tick(10);
    // Timeline 1.75 s is 0.75 s into the second leg, so y = 1.5 - 0.75 * 0.5 = 1.125.
    EXPECT_FLOAT_EQ(fig.transform.Position().y, 1.125f);
    Tick(14); // 4.5 s: the backward cycle ends at the very start
    EXPECT_FLOAT_EQ(fig.transform.Position().y, 1.0f);
    Tick(2); // forward again
    EXPECT_FLOAT_EQ(fig.transform.Position().y, 1.125f);
    EXPECT_FLOAT_EQ(fig.transform.Position().x, 0.0f);
}

TEST_F(SequenceTest, DelayAndEaseOfTheWholeSequence) {
    GameObject& o = Make("o");
    TweenHandle seq = tweens->Sequence()
                          .Append(tweens->LocalMoveX(&o, 4.0f, 1.0f).SetEase(Ease::Linear))
                          .SetDelay(1.0f)
                          .SetEase(Ease::InQuad);
    Tick(8);
    EXPECT_EQ(o.transform.LocalPosition().x, 0.0f);
    Tick(4);
    // Half a second after the delay, InQuad bends the timeline itself: 0.5 becomes 0.25, and the
    // linear step at 0.25 s stands at 1. Elapsed reports the time before easing and without the
    // delay.
    EXPECT_FLOAT_EQ(o.transform.LocalPosition().x, 4.0f * 0.25f);
    EXPECT_FLOAT_EQ(seq.Elapsed(), 0.5f);
}

TEST_F(SequenceTest, KilledFromItsOwnCallbackRunsNothingMore) {
    GameObject& o = Make("o");
    // Declared ahead of the assignment because the callback captures it by reference and needs the
    // finished handle when it runs.
    TweenHandle seq;
    seq = tweens->Sequence()
              .AppendCallback(Mark("first"))
              .Append(tweens->LocalMoveX(&o, 1.0f, 0.25f).OnComplete([&] {
                  events.push_back({"move done", now});
                  seq.Kill();
              }))
              .AppendCallback(Mark("never"))
              .Append(tweens->LocalMoveY(&o, 1.0f, 0.25f))
              .OnComplete(Mark("never either"));
    Tick(10);
    // The callback marked "never" is due at the same 0.25 s as the completion that kills the
    // sequence, so the kill has to take effect in the middle of a step.
    EXPECT_EQ(events, (std::vector<Event>{{"first", 0.125f}, {"move done", 0.25f}}));
    EXPECT_EQ(o.transform.LocalPosition().y, 0.0f);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, RestartedSequenceReplaysFromItsStart) {
    GameObject& o = Make("o");
    int done = 0;
    TweenHandle seq = tweens->Sequence()
                          .Append(tweens->LocalMoveX(&o, 2.0f, 0.5f).SetEase(Ease::Linear))
                          .Append(tweens->LocalMoveX(&o, 3.0f, 0.5f).SetEase(Ease::Linear))
                          .SetAutoKill(false)
                          .OnComplete([&] { ++done; });
    Tick(8);
    EXPECT_EQ(o.transform.LocalPosition().x, 3.0f);
    seq.Restart();
    // Restart puts the object back at once, before the next tick.
    EXPECT_EQ(o.transform.LocalPosition().x, 0.0f);
    Tick(2);
    EXPECT_EQ(o.transform.LocalPosition().x, 1.0f);
    Tick(6);
    EXPECT_EQ(o.transform.LocalPosition().x, 3.0f);
    EXPECT_EQ(done, 2);
}

TEST_F(SequenceTest, StartedSequenceTakesNoNewSteps) {
    LogCapture capture;
    GameObject& o = Make("o");
    TweenHandle seq = tweens->Sequence().Append(tweens->LocalMoveX(&o, 1.0f, 1.0f));
    Tick(1);
    TweenHandle late = tweens->LocalMoveY(&o, 1.0f, 0.25f);
    seq.Append(late);
    EXPECT_FLOAT_EQ(seq.Duration(), 1.0f);
    EXPECT_TRUE(capture.Contains("takes no new steps"));
    TweenHandle step = tweens->LocalMoveY(&o, 2.0f, 0.5f);
    TweenHandle other = tweens->Sequence().Append(step);
    // The kill on the step itself has no effect; ending the sequence that owns it is what ends the
    // step.
    step.Kill(); // steps are controlled through their sequence
    EXPECT_TRUE(step.IsActive());
    other.Kill();
    EXPECT_FALSE(step.IsActive());
}

} // namespace
} // namespace figura::engine::test
