/*
 * Plays clips of the sample arm skeleton in fixed time steps and checks both the events that fire
 * and the pose that results. A test builds its own Rig, starts or queues entries on track 0, then
 * runs frames, in which the state advances, writes local bone values into the skeleton, and the
 * skeleton derives world transforms. Listeners set up by the Rig append one text line per event to
 * a shared log, so the tests can count events or compare their order. Expected angles are the
 * setup angle plus the clip's key value.
 */
#include "engine/skeleton/AnimationState.h"

#include "engine/core/Log.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonTestData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace figura::engine {
namespace {

constexpr float EPS = 1e-3f;

// The field order matters: skeleton and state are built from data, so data has to be declared
// first. The listeners capture this, which ties them to the Rig's address, so a Rig must stay
// where it was built.
struct Rig {
    std::shared_ptr<const SkeletonData> data = test::ArmSkeleton();
    Skeleton skeleton{data};
    AnimationState state{data};
    std::vector<std::string> log; // "start idle", "complete idle", ...

    Rig() {
        state.Listen(TrackEventType::Start, [this](TrackEntry& e) { log.push_back("start " + std::string(e.Name())); });
        state.Listen(TrackEventType::Complete,
                     [this](TrackEntry& e) { log.push_back("complete " + std::string(e.Name())); });
        state.Listen(TrackEventType::Interrupt,
                     [this](TrackEntry& e) { log.push_back("interrupt " + std::string(e.Name())); });
        state.Listen(TrackEventType::End, [this](TrackEntry& e) { log.push_back("end " + std::string(e.Name())); });
    }
    // The default step of 1/64 s is exact in binary, so sums of steps carry no rounding error and
    // a test can aim at one precise frame: 32 steps are exactly 0.5 s. World transforms come last
    // because they are computed from the local values Apply has just written.
    void Frames(int n, float dt = 1.0f / 64.0f) {
        for (int i = 0; i < n; ++i) {
            state.Update(dt);
            state.Apply(skeleton);
            skeleton.UpdateWorldTransforms();
        }
    }
    [[nodiscard]] int Count(const std::string& line) const {
        return static_cast<int>(std::count(log.begin(), log.end(), line));
    }
    // The name has to be a bone of the arm skeleton, because the found index goes straight into
    // the bone array.
    [[nodiscard]] const BonePose& Local(std::string_view bone) const {
        return skeleton.Bones()[static_cast<size_t>(data->FindBone(bone))].local;
    }
};

TEST(AnimationState, LoopingEntryCompletesAtEveryLoopEnd) {
    Rig r;
    r.state.SetAnimation(0, "idle", true); // 1 s long
    r.Frames(64 * 3 + 32);                 // 3.5 s
    EXPECT_EQ(r.Count("complete idle"), 3);
    EXPECT_EQ(r.Count("start idle"), 1);
    EXPECT_EQ(r.state.Current(0)->CompletedCount(), 3);
    // half-way through the fourth loop the upper bone is half-way from 90 to 180
    EXPECT_NEAR(r.Local("upper").rotation, 90 + 45, EPS);
}

// After 3 s the 1 s clip stays at its last key, 90 degrees over the setup angle of 90, and does
// not report completion again.
TEST(AnimationState, NonLoopingEntryCompletesOnceAndHoldsItsLastFrame) {
    Rig r;
    r.state.SetAnimation(0, "idle", false);
    r.Frames(64 * 3);
    EXPECT_EQ(r.Count("complete idle"), 1);
    EXPECT_NEAR(r.Local("upper").rotation, 90 + 90, EPS);
}

TEST(AnimationState, QueuedEntryStartsAfterItsDelay) {
    Rig r;
    r.state.SetAnimation(0, "pose-a", true);
    ASSERT_NE(r.state.AddAnimation(0, "pose-b", true, 0.5f), nullptr);
    // 31/64 is 0.484 s, one step short of the delay. The clip of pose-a lasts 1 s, so it is cut
    // off at 0.5 s and never completes.
    r.Frames(31);
    EXPECT_EQ(r.state.Current(0)->Name(), "pose-a");
    EXPECT_EQ(r.Count("start pose-b"), 0);
    r.Frames(1); // 32/64 = 0.5 s
    EXPECT_EQ(r.state.Current(0)->Name(), "pose-b");
    EXPECT_EQ(r.Count("start pose-b"), 1);
    EXPECT_EQ(r.Count("interrupt pose-a"), 1);
    EXPECT_EQ(r.Count("complete pose-a"), 0);
}

TEST(AnimationState, QueuedEntryWithoutDelayStartsWhenThePreviousEndsLessTheMix) {
    Rig r;
    r.state.SetAnimation(0, "blink", false); // 1 s; default mix 0.2
    // A delay of 0 means the start is worked out from the previous entry: 1 s less the 0.2 s mix
    // is 0.8 s, which falls between frame 51 and frame 52.
    r.state.AddAnimation(0, "idle", true, 0.0f);
    r.Frames(51); // 0.797 s
    EXPECT_EQ(r.state.Current(0)->Name(), "blink");
    r.Frames(1); // 0.8125 s
    EXPECT_EQ(r.state.Current(0)->Name(), "idle");
    // The outgoing entry is interrupted before the new one starts; its end comes only once the
    // fade is over.
    EXPECT_EQ(r.log, (std::vector<std::string>{"start blink", "interrupt blink", "start idle"}));
    r.Frames(16); // the 0.2 s fade is over
    EXPECT_EQ(r.Count("end blink"), 1);
    // By now 68/64 = 1.06 s have passed, more than blink's length, yet an entry that is fading out
    // reports no completion.
    EXPECT_EQ(r.Count("complete blink"), 0);
}

TEST(AnimationState, MixHalfWayGivesTheInterpolatedPose) {
    Rig r;
    r.state.SetAnimation(0, "pose-a", true);
    r.Frames(8);
    TrackEntry* b = r.state.SetAnimation(0, "pose-b", true);
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(b->mixDuration, 0.5f, EPS); // the pair's own mix, not the default
    // Half the mix gives weight 0.5: root x goes from 0 to 100, so 50, and the lower bone's key
    // goes from 0 to 60, so 30 on top of its setup angle of -90.
    r.Frames(16);                           // 0.25 s of 0.5
    EXPECT_NEAR(r.Local("root").x, 50, EPS);
    EXPECT_NEAR(r.Local("lower").rotation, -90 + 30, EPS);
    // world follows: upper sits 10 right of the moved root
    EXPECT_NEAR(r.skeleton.Bones()[static_cast<size_t>(r.data->FindBone("upper"))].world.tx, 60, EPS);
    r.Frames(16);
    EXPECT_NEAR(r.Local("root").x, 100, EPS);
    EXPECT_EQ(r.Count("end pose-a"), 1);
}

TEST(AnimationState, ZeroMixSwitchesAtOnce) {
    Rig r;
    r.state.SetAnimation(0, "pose-a", true);
    r.Frames(4);
    // The mix can still be changed on the returned entry until the next frame runs. Here it
    // replaces the 0.5 s listed for this pair, so a single frame shows pose-b in full and ends
    // pose-a.
    r.state.SetAnimation(0, "pose-b", false)->mixDuration = 0.0f;
    r.Frames(1);
    EXPECT_NEAR(r.Local("root").x, 100, EPS);
    EXPECT_EQ(r.Count("end pose-a"), 1);
}

TEST(AnimationState, MissingAnimationLogsOnceAndKeepsPlaying) {
    Rig r;
    r.state.SetAnimation(0, "idle", true);
    r.Frames(10);
    LogCapture capture;
    EXPECT_EQ(r.state.SetAnimation(0, "z-s1-01-1-p9", true), nullptr);
    EXPECT_EQ(capture.Lines().size(), 1u);
    EXPECT_TRUE(capture.Contains("Animation not found: z-s1-01-1-p9"));
    EXPECT_EQ(r.state.Current(0)->Name(), "idle");
    EXPECT_EQ(r.state.AddAnimation(0, "nope", false, 0), nullptr);
    EXPECT_EQ(capture.Lines().size(), 2u);
    // With the first 10 frames this makes 74/64 = 1.16 s, so one completion shows that the failed
    // calls neither restarted nor stopped idle.
    r.Frames(64);
    EXPECT_EQ(r.Count("complete idle"), 1);
    EXPECT_EQ(r.Count("interrupt idle"), 0);
}

TEST(AnimationState, ReplacedEntryNeverCompletes) {
    Rig r;
    int completes = 0, interrupts = 0, ends = 0;
    TrackEntry* e = r.state.SetAnimation(0, "blink", false);
    e->onComplete = [&](TrackEntry&) { ++completes; };
    e->onInterrupt = [&](TrackEntry&) { ++interrupts; };
    e->onEnd = [&](TrackEntry&) { ++ends; };
    // The handle is taken while the entry is alive. After the end event the pointer e must not be
    // used, but the handle can still be looked up and gives null.
    const TrackEntryHandle h = e->Handle();
    r.Frames(32);
    r.state.SetAnimation(0, "idle", true);
    r.Frames(128);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(interrupts, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(r.state.Find(h), nullptr); // the handle went stale, safely
}

TEST(AnimationState, CompleteHandlerMayRestoreThePoseAndUnsubscribeItself) {
    // the wrong-pose reaction: play "-lose" once, then go back and stop listening
    Rig r;
    r.state.SetAnimation(0, "idle", true);
    r.Frames(8);
    r.state.SetAnimation(0, "blink", false)->mixDuration = 0.0f;
    int calls = 0;
    // The handler captures id by reference because Listen returns the value only after the lambda
    // has been made. It is read later, when blink completes during Frames.
    AnimationState::ListenerId id = 0;
    id = r.state.Listen(TrackEventType::Complete, [&](TrackEntry& done) {
        if (done.Name() != "blink") return;
        ++calls;
        r.state.SetAnimation(0, "idle", true);
        r.state.Unlisten(id);
    });
    r.Frames(64 * 3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(r.state.Current(0)->Name(), "idle");
    EXPECT_EQ(r.Count("complete blink"), 1);
    EXPECT_GE(r.Count("complete idle"), 1);
}

TEST(AnimationState, NamedEventsFireEachLoopWithTheirPayload) {
    Rig r;
    std::vector<int> ints;
    r.state.ListenEvents([&](TrackEntry&, const SkeletonEvent& ev) {
        EXPECT_EQ(ev.name, "step");
        ints.push_back(ev.intValue);
    });
    r.state.SetAnimation(0, "walk", true);
    // The step works out to 1/64 s, so 128 frames cover two loops. The key at 0.25 s has no value
    // of its own and takes the declared 1; the key at 0.75 s overrides it with 2.
    r.Frames(128, 1.0f / 60.0f * 60.0f / 64.0f);
    EXPECT_EQ(ints, (std::vector<int>{1, 2, 1, 2}));
}

TEST(AnimationState, StartDelayHoldsTheFirstFrame) {
    Rig r;
    r.state.SetAnimation(0, "idle", false)->SetDelay(0.5f);
    // 0.25 s is still inside the delay, so the pose is the first key. After 32 more frames, 0.75 s
    // less the 0.5 s delay leaves 0.25 s of play, a quarter of 90 degrees.
    r.Frames(16);
    EXPECT_NEAR(r.Local("upper").rotation, 90, EPS);
    r.Frames(32); // 0.25 s into the animation
    EXPECT_NEAR(r.Local("upper").rotation, 90 + 22.5f, EPS);
}

TEST(AnimationState, TimeScalesMultiply) {
    Rig r;
    r.state.SetTimeScale(2.0f);
    r.state.SetAnimation(0, "idle", true)->timeScale = 0.5f;
    // 2 times 0.5 plays at normal speed, giving 22.5 degrees after 0.25 s. One factor alone would
    // give 45 or 11.25.
    r.Frames(16);
    EXPECT_NEAR(r.Local("upper").rotation, 90 + 22.5f, EPS);
}

TEST(AnimationState, DiscreteKeysAndClearTrackGoBackToSetup) {
    Rig r;
    const size_t head = static_cast<size_t>(r.data->FindSlot("head"));
    r.state.SetAnimation(0, "blink", false);
    // 33/64 = 0.516 s is just past the attachment key at 0.5 s. Likewise the 20 frames of shrug,
    // 0.31 s, pass its draw order key at 0.25 s.
    r.Frames(33);
    EXPECT_EQ(r.data->attachments[static_cast<size_t>(r.skeleton.Slots()[head].attachment)].name, "head-closed");
    r.state.SetAnimation(0, "shrug", false);
    r.Frames(20);
    EXPECT_EQ(r.skeleton.DrawOrder(), (std::vector<int>{2, 1, 0}));
    r.state.ClearTrack(0);
    EXPECT_EQ(r.Count("end shrug"), 1);
    // ClearTrack fires the end event at once, but the skeleton returns to setup only when the next
    // frame applies the empty track.
    r.Frames(1);
    EXPECT_EQ(r.data->attachments[static_cast<size_t>(r.skeleton.Slots()[head].attachment)].name, "head");
    EXPECT_EQ(r.skeleton.DrawOrder(), (std::vector<int>{0, 1, 2}));
    EXPECT_NEAR(r.Local("upper").scaleX, 1, EPS);
    EXPECT_EQ(r.state.Current(0), nullptr);
}

TEST(AnimationState, ChangingEveryFrameKeepsTheFadeChainBounded) {
    Rig r;
    for (int i = 0; i < 200; ++i) {
        r.state.SetAnimation(0, i % 2 ? "pose-a" : "pose-b", true);
        r.Frames(1);
    }
    EXPECT_EQ(r.Count("start pose-a") + r.Count("start pose-b"), 200);
    // At most 5 of the 200 entries may still be unended. Even the shorter 0.2 s mix spans about 13
    // frames, so fades left to run their full time would exceed that.
    EXPECT_GE(r.Count("end pose-a") + r.Count("end pose-b"), 195);
}

} // namespace
} // namespace figura::engine
