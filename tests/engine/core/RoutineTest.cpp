/*
 * Tests coroutines that run on a component: how they wait, on which tick they resume, and what
 * ends them. StartRoutine ties a routine to its host, scene ticks resume it when its wait is over,
 * and deactivating or destroying the host's object ends it, even when the routine itself does so.
 */
#include "engine/core/Scene.h"
#include "support/FrameTime.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace figura::engine;

namespace {

using figura::test::DT;

struct Host : Component {};

// Both parameters are taken by value, so they live in the coroutine frame and are destroyed with
// it; the check on released captured state relies on that.
Routine After(float seconds, std::function<void()> fn) {
    co_await WaitForSeconds(seconds);
    fn();
}

} // namespace

TEST(Routine, WaitForSecondsResumesOnTheFrameTheTimeIsUp) {
    Scene scene;
    auto& host = scene.CreateObject("h").AddComponent<Host>();
    scene.Tick(DT);
    int firedAtFrame = -1;
    host.StartRoutine(After(1.0f, [&] { firedAtFrame = static_cast<int>(scene.clock.FrameCount()); }));
    const long start = scene.clock.FrameCount();
    for (int i = 0; i < 70; ++i) scene.Tick(DT);
    EXPECT_EQ(firedAtFrame - start, 60);
}

TEST(Routine, ZeroDelayRunsOnALaterFrameNotSynchronously) {
    Scene scene;
    auto& host = scene.CreateObject("h").AddComponent<Host>();
    scene.Tick(DT);
    bool ran = false;
    host.StartRoutine(After(0.0f, [&] { ran = true; }));
    EXPECT_FALSE(ran);
    scene.Tick(DT);
    EXPECT_TRUE(ran);
}

TEST(Routine, EndsWhenHostIsDeactivatedOrDestroyed) {
    enum class Kill { Deactivate, DeactivateParent, Destroy };
    for (Kill k : {Kill::Deactivate, Kill::DeactivateParent, Kill::Destroy}) {
        Scene scene;
        GameObject& parent = scene.CreateObject("p");
        GameObject& obj = scene.CreateObject("h", &parent);
        auto& host = obj.AddComponent<Host>();
        scene.Tick(DT);
        bool ran = false;
        auto guard = std::make_shared<int>(1); // captured state is released when the routine ends
        std::weak_ptr<int> watch = guard;
        RoutineHandle h = host.StartRoutine(After(0.1f, [&ran, guard] { ran = true; }));
        // Leaves the routine's copy as the only owner, so watch expires when the routine's frame
        // is destroyed.
        guard.reset();
        EXPECT_TRUE(scene.routines.IsRunning(h));
        if (k == Kill::Deactivate) obj.SetActive(false);
        if (k == Kill::DeactivateParent) parent.SetActive(false);
        if (k == Kill::Destroy) scene.Destroy(obj);
        EXPECT_FALSE(scene.routines.IsRunning(h));
        EXPECT_TRUE(watch.expired());
        // Activating the objects again must not revive the routine. The destroyed case is left out
        // because obj must not be touched after Destroy.
        if (k != Kill::Destroy) obj.SetActive(true), parent.SetActive(true);
        for (int i = 0; i < 30; ++i) scene.Tick(DT);
        EXPECT_FALSE(ran);
    }
}

TEST(Routine, RefusedOnInactiveObject) {
    Scene scene;
    GameObject& obj = scene.CreateObject("h");
    auto& host = obj.AddComponent<Host>();
    scene.Tick(DT);
    obj.SetActive(false);
    bool ran = false;
    EXPECT_FALSE(host.StartRoutine(After(0.0f, [&] { ran = true; })));
    obj.SetActive(true);
    scene.Tick(DT);
    EXPECT_FALSE(ran);
}

TEST(Routine, RoutineThatDeactivatesItsOwnObjectEndsSafely) {
    Scene scene;
    GameObject& obj = scene.CreateObject("h");
    auto& host = obj.AddComponent<Host>();
    scene.Tick(DT);
    int after = 0;
    // A coroutine lambda keeps its captures in the closure and not in the coroutine frame, so body
    // has to be a named local that lives on through the ticks.
    auto body = [&]() -> Routine {
        co_await NextFrame();
        obj.SetActive(false); // stops this very routine while it runs
        ++after;
        co_await NextFrame();
        ++after;
    };
    host.StartRoutine(body());
    for (int i = 0; i < 5; ++i) scene.Tick(DT);
    // The code after SetActive still runs up to the next co_await, and from there it is not
    // resumed: one increment, not two.
    EXPECT_EQ(after, 1);
    EXPECT_EQ(scene.routines.Count(), 0u);
}

TEST(Routine, WaitUntilAndFixedStep) {
    Scene scene;
    auto& host = scene.CreateObject("h").AddComponent<Host>();
    scene.Tick(DT);
    bool flag = false;
    int stage = 0;
    auto body = [&]() -> Routine {
        co_await WaitUntil([&] { return flag; });
        stage = 1;
        co_await WaitForFixedUpdate();
        stage = 2;
    };
    host.StartRoutine(body());
    scene.Tick(DT);
    EXPECT_EQ(stage, 0);
    flag = true;
    // This tick meets the condition but does not also pass the fixed-step wait; the three ticks
    // after it leave time for a step.
    scene.Tick(DT);
    EXPECT_EQ(stage, 1);
    for (int i = 0; i < 3; ++i) scene.Tick(DT);
    EXPECT_EQ(stage, 2);
}
