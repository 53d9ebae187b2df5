/*
 * Feeds pointer events to an Input system and checks, frame by frame, the pressed, held and
 * released flags and the position it reports. Events enter either as scripted calls through
 * InjectPointer or as platform events through Feed, and both take effect when the scene ticks. The
 * fixture also sets up a headless render device and a tagged main camera, which the conversion
 * from screen to world position needs.
 */
#include "engine/input/Input.h"

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/RenderDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace figura::engine {
namespace {

// The state expected after one tick; on a release frame up is true and held is already false.
struct Expect {
    bool down, held, up;
    Vec2 screen;
};

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.AddSystem<RenderDevice>(std::make_shared<HeadlessBackend>(540, 960));
        input = &scene.AddSystem<Input>();
        GameObject& cam = scene.CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        camera = &cam.AddComponent<Camera>();
        // Half the visible height, so the 960 px screen shows 10 world units.
        camera->orthographicSize = 5.0f;
        scene.Awaken(cam);
    }
    void Step() { scene.Tick(1.0f / 60.0f); }
    void Check(const Expect& e, const char* when) {
        EXPECT_EQ(input->GetPointerDown(), e.down) << when;
        EXPECT_EQ(input->GetPointer(), e.held) << when;
        EXPECT_EQ(input->GetPointerUp(), e.up) << when;
        EXPECT_EQ(input->PointerScreenPosition(), e.screen) << when;
    }
    static PlatformEvent Touch(PlatformEvent::Kind k, long long id, Vec2 p) {
        return {k, PlatformEvent::Device::Touch, id, p};
    }

    Scene scene;
    Input* input = nullptr;
    Camera* camera = nullptr;
};

TEST_F(InputTest, ScriptedPressHoldReleaseApplyOnTheirFrames) {
    // The last argument is the frame on which the event applies, so frame 1 still sees no pointer.
    input->InjectPointer(PointerAction::Down, 100, 200, 2);
    input->InjectPointer(PointerAction::Move, 110, 220, 3);
    input->InjectPointer(PointerAction::Move, 120, 240, 3);
    input->InjectPointer(PointerAction::Up, 130, 250, 5);
    std::vector<PointerEvent> recorded;
    // Set after the injections and still called for all four, because events are reported when
    // they are applied, not when they are queued.
    input->onPointerEvent = [&](const PointerEvent& e) { recorded.push_back(e); };
    const Expect frames[] = {
        {false, false, false, {0, 0}},     // 1
        {true, true, false, {100, 200}},   // 2
        {false, true, false, {120, 240}},  // 3: both moves applied, the last wins
        {false, true, false, {120, 240}},  // 4
        {false, false, true, {130, 250}},  // 5
        {false, false, false, {130, 250}}, // 6
    };
    for (const Expect& e : frames) {
        Step();
        Check(e, ("frame " + std::to_string(scene.clock.FrameCount())).c_str());
    }
    // Both moves of frame 3 are reported separately, even though the polled position shows just
    // the second.
    ASSERT_EQ(recorded.size(), 4u);
    EXPECT_EQ(recorded[0].frame, 2);
    EXPECT_EQ(recorded[3].action, PointerAction::Up);
    EXPECT_EQ(recorded[3].frame, 5);
}

TEST_F(InputTest, TapInsideOneFrameIsHeldForOneFrame) {
    input->InjectPointer(PointerAction::Down, 10, 10);
    // Without a frame number both events are due on the next tick, but the release is put off by
    // one frame so that code polling once per frame sees the press and then the release.
    input->InjectPointer(PointerAction::Up, 12, 10);
    Step();
    Check({true, true, false, {10, 10}}, "press frame");
    Step();
    Check({false, false, true, {12, 10}}, "release frame");
}

TEST_F(InputTest, WorldPositionGoesThroughTheMainCamera) {
    camera->Owner().transform.SetPosition({1.0f, 2.0f});
    // The centre of the 540 by 960 screen, which maps to the camera's own position.
    input->InjectPointer(PointerAction::Down, 270, 480);
    Step();
    EXPECT_NEAR(input->PointerWorldPosition().x, 1.0f, 1e-4f);
    EXPECT_NEAR(input->PointerWorldPosition().y, 2.0f, 1e-4f);
    input->InjectPointer(PointerAction::Move, 540, 0);
    Step();
    // 960 px tall shows 10 units: 96 px per unit
    EXPECT_NEAR(input->PointerWorldPosition().x, 1.0f + 270.0f / 96.0f, 1e-4f);
    // Screen y grows downwards and world y upwards: 480 px above the centre is 5 units, so 2 + 5 =
    // 7. The delta below stays in pixels and keeps the screen's sign.
    EXPECT_NEAR(input->PointerWorldPosition().y, 7.0f, 1e-4f);
    EXPECT_EQ(input->PointerDelta(), (Vec2{270, -480}));
}

TEST_F(InputTest, SecondTouchIsIgnored) {
    using K = PlatformEvent::Kind;
    // The first finger down owns the pointer until it lifts; events with another id change neither
    // the flags nor the position.
    input->Feed(Touch(K::PointerDown, 1, {50, 60}));
    input->Feed(Touch(K::PointerDown, 2, {300, 300}));
    input->Feed(Touch(K::PointerMove, 2, {310, 310}));
    Step();
    Check({true, true, false, {50, 60}}, "first finger down");
    input->Feed(Touch(K::PointerUp, 2, {310, 310}));
    input->Feed(Touch(K::PointerMove, 1, {55, 65}));
    Step();
    Check({false, true, false, {55, 65}}, "second finger lifted");
    input->Feed(Touch(K::PointerUp, 1, {56, 66}));
    Step();
    Check({false, false, true, {56, 66}}, "first finger lifted");
    // a finger that went down during the first one's hold does not become the pointer afterwards
    input->Feed(Touch(K::PointerMove, 2, {400, 400}));
    Step();
    EXPECT_EQ(input->PointerScreenPosition(), (Vec2{56, 66}));
}

TEST_F(InputTest, FocusLossReleasesAtTheLastPosition) {
    using K = PlatformEvent::Kind;
    input->Feed({K::PointerDown, PlatformEvent::Device::Mouse, 0, {10, 20}});
    input->Feed({K::PointerMove, PlatformEvent::Device::Mouse, 0, {30, 40}});
    Step();
    Check({true, true, false, {30, 40}}, "dragging");
    // Focus loss carries no position of its own, so the release is reported at the last known
    // point, (30, 40).
    input->Feed({K::FocusLost, PlatformEvent::Device::Mouse, 0, {}});
    Step();
    Check({false, false, true, {30, 40}}, "focus lost");
    // the late button-up from the platform is not a second release
    input->Feed({K::PointerUp, PlatformEvent::Device::Mouse, 0, {90, 90}});
    Step();
    Check({false, false, false, {30, 40}}, "after");
}

TEST_F(InputTest, PressWhileHeldIsIgnored) {
    input->InjectPointer(PointerAction::Down, 1, 1);
    Step();
    input->InjectPointer(PointerAction::Down, 5, 5);
    Step();
    // The second press gives no new down flag and doesn't move the pointer to (5, 5).
    Check({false, true, false, {1, 1}}, "second press");
}

} // namespace
} // namespace figura::engine
