/*
 * Pins down two helpers: rounding to a number of digits, and running an action later on behalf of
 * a component. Delayed actions advance with scene ticks, so the tests count frames instead of
 * waiting. The delay belongs to its host: once the host goes inactive or is destroyed, the action
 * is lost for good.
 */
#include "game/model/TaskUtil.h"

#include "engine/core/Scene.h"
#include "support/FrameTime.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace figura;
using engine::GameObject;
using engine::Scene;

namespace {

using figura::test::DT;
struct Host : engine::Component {};

} // namespace

// The halves used are exact in binary, so they are true ties. For example 0.125 to 2 digits scales
// to 12.5, goes to the even 12 and gives 0.12, while 0.375 gives 37.5, then 38 and 0.38. Negative
// digits round left of the point: 25 to -1 digits is 2.5 tens, so 20.
TEST(TaskUtil, RoundGoesToEvenOnlyOnAnExactHalf) {
    struct Case {
        float value;
        int digits;
        float expected;
    };
    const Case cases[] = {
        {2.5f, 0, 2.0f},      {3.5f, 0, 4.0f},      {-2.5f, 0, -2.0f},  {-3.5f, 0, -4.0f},   {2.4f, 0, 2.0f},
        {2.6f, 0, 3.0f},      {-2.4f, 0, -2.0f},    {-2.6f, 0, -3.0f},  {0.5f, 0, 0.0f},     {1.5f, 0, 2.0f},
        {0.125f, 2, 0.12f},   {0.375f, 2, 0.38f},   {1.77f, 1, 1.8f},   {0.5625f, 2, 0.56f}, {1.7777778f, 2, 1.78f},
        {0.5625f, 3, 0.562f}, {-0.125f, 2, -0.12f}, {25.0f, -1, 20.0f}, {35.0f, -1, 40.0f},  {0.0f, 2, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(TaskUtil::Round(c.value, c.digits), c.expected) << c.value << " to " << c.digits;
    EXPECT_TRUE(std::isnan(TaskUtil::Round(NAN, 2)));
    EXPECT_EQ(TaskUtil::Round(1e30f, 20), 1e30f); // scaling overflows: value unchanged
}

TEST(TaskUtil, DelayRunsAfterItsTimeOnALaterFrameEvenForZero) {
    struct Case {
        float time;
        int frames; // frames after the call on which it runs
    };
    // Frames are 1/60 s long, so 0.5 s is 30 of them. Zero, negative and NaN times all fall back
    // to the next frame.
    const Case cases[] = {{0.0f, 1}, {-1.0f, 1}, {NAN, 1}, {0.5f, 30}, {1.0f, 60}};
    for (const Case& c : cases) {
        Scene scene;
        auto& host = scene.CreateObject("h").AddComponent<Host>();
        scene.Tick(DT);
        int ranAfter = -1;
        int frame = 0;
        const auto handle = TaskUtil::Delay(
            host, [&] { ranAfter = frame; }, c.time);
        EXPECT_TRUE(handle);
        EXPECT_EQ(ranAfter, -1) << "never synchronously";
        // The action captures this loop variable by reference and so records the tick that ran it.
        // The 80 frames outlast the longest delay of 60.
        for (frame = 1; frame <= 80; ++frame) scene.Tick(DT);
        EXPECT_EQ(ranAfter, c.frames) << c.time;
    }
}

TEST(TaskUtil, DelayOnADeactivatedOrDestroyedHostNeverRuns) {
    enum class Kill { Deactivate, DeactivateParent, Destroy, InactiveBefore };
    for (Kill k : {Kill::Deactivate, Kill::DeactivateParent, Kill::Destroy, Kill::InactiveBefore}) {
        Scene scene;
        GameObject& parent = scene.CreateObject("p");
        GameObject& obj = scene.CreateObject("h", &parent);
        auto& host = obj.AddComponent<Host>();
        scene.Tick(DT);
        if (k == Kill::InactiveBefore) obj.SetActive(false);
        bool ran = false;
        TaskUtil::Delay(
            host, [&] { ran = true; }, 0.2f);
        // One tick passes before the host is taken away, so the delay is under way in every case
        // but InactiveBefore.
        scene.Tick(DT);
        if (k == Kill::Deactivate) obj.SetActive(false);
        if (k == Kill::DeactivateParent) parent.SetActive(false);
        if (k == Kill::Destroy) scene.Destroy(obj);
        for (int i = 0; i < 30; ++i) scene.Tick(DT);
        // Switching the objects back on must not revive the delay. A destroyed host is left out
        // because its reference can no longer be used.
        if (k != Kill::Destroy) {
            obj.SetActive(true);
            parent.SetActive(true);
        }
        for (int i = 0; i < 30; ++i) scene.Tick(DT);
        EXPECT_FALSE(ran) << static_cast<int>(k);
    }
}

TEST(TaskUtil, EmptyActionJustEnds) {
    Scene scene;
    auto& host = scene.CreateObject("h").AddComponent<Host>();
    scene.Tick(DT);
    const auto handle = TaskUtil::Delay(host, {}, 0.0f);
    scene.Tick(DT);
    // With nothing to call, the routine still finishes on its first tick instead of lingering.
    EXPECT_FALSE(scene.routines.IsRunning(handle));
}
