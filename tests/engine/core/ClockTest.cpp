/*
 * Tests three independent pieces of the engine core: the frame clock, the queue that carries work
 * to the main thread, and the notifier for app state changes. Each test builds its own object and
 * drives it by hand, without a scene.
 */
#include "engine/core/Clock.h"

#include "engine/core/AppState.h"
#include "engine/core/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace figura::engine;

TEST(Clock, PausedFramesAdvanceNeitherTimeNorFixedSteps) {
    Clock clock;
    clock.BeginFrame(0.1f);
    clock.SetPaused(PauseReason::Focus, true);
    clock.SetPaused(PauseReason::Advertisement, true);
    int steps = 0;
    for (int i = 0; i < 10; ++i) steps += clock.BeginFrame(0.1f);
    EXPECT_EQ(steps, 0);
    EXPECT_NEAR(clock.Time(), 0.1, 1e-6);
    EXPECT_FLOAT_EQ(clock.UnscaledDeltaTime(), 0.1f);
    // one reason cleared: still paused by the other
    clock.SetPaused(PauseReason::Focus, false);
    EXPECT_TRUE(clock.IsPaused());
    EXPECT_EQ(clock.BeginFrame(0.1f), 0);
    clock.SetPaused(PauseReason::Advertisement, false);
    // One 0.1 s frame gives 5 steps, which fits a fixed step of 0.02 s; the paused frames left no
    // backlog to catch up on.
    EXPECT_EQ(clock.BeginFrame(0.1f), 5);
    EXPECT_NEAR(clock.UnscaledTime(), 1.2, 1e-6);
}

TEST(MainThreadQueue, ActionsPostedFromWorkersRunOnceEachInTheDrain) {
    MainThreadQueue queue;
    constexpr int THREADS = 4, PER_THREAD = 2500;
    std::vector<int> seen(THREADS * PER_THREAD, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < THREADS; ++t)
        workers.emplace_back([&, t] {
            // Each action has its own slot, numbered 0 to 9999 across the four workers, so a
            // repeated one shows up in its count.
            for (int i = 0; i < PER_THREAD; ++i) queue.Post([&seen, n = t * PER_THREAD + i] { ++seen[n]; });
        });
    std::size_t ran = 0;
    while (ran < seen.size()) ran += queue.Drain();
    for (auto& w : workers) w.join();
    // With the workers joined nothing more can be posted; an extra action run here would push the
    // total past 10000.
    ran += queue.Drain();
    EXPECT_EQ(ran, seen.size());
    for (int count : seen) ASSERT_EQ(count, 1);
}

TEST(MainThreadQueue, AnActionPostedWhileDrainingRunsAtTheNextDrain) {
    MainThreadQueue queue;
    int second = 0;
    queue.Post([&] { queue.Post([&] { ++second; }); });
    EXPECT_EQ(queue.Drain(), 1u);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(queue.Drain(), 1u);
    EXPECT_EQ(second, 1);
}

TEST(AppStateNotifier, ListenersHearEachChangeOnceInOrder) {
    AppStateNotifier notifier;
    std::vector<int> heard;
    notifier.Subscribe([&](AppState s) { heard.push_back(s == AppState::Background ? 1 : 0); });
    const auto second = notifier.Subscribe([&](AppState s) { heard.push_back(s == AppState::Background ? 11 : 10); });
    notifier.Raise(AppState::Foreground); // already there
    notifier.Raise(AppState::Background);
    notifier.Raise(AppState::Background);
    notifier.Unsubscribe(second);
    notifier.Raise(AppState::Foreground);
    // The second listener adds 10 to its marks: 1 and 11 are the one move to background, and 0 is
    // the first listener alone after the unsubscribe.
    EXPECT_EQ(heard, (std::vector<int>{1, 11, 0}));
}
