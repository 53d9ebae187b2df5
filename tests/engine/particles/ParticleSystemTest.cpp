/*
 * Runs particle effects in small scenes and checks how many particles live, how they look and
 * move, how they are drawn, and how an effect is read from a JSON description. The fixture builds
 * a silent effect, a test sets the fields it needs and then awakens the object. From there
 * particles come either from ticking the scene or from Emit and Simulate called by hand. Long
 * lifetimes in the counting tests keep deaths out of the numbers.
 */
#include "engine/particles/ParticleSystem.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/particles/ParticleComponents.h"
#include "engine/render/Camera.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/RenderDevice.h"
#include "support/FrameTime.h"

#include <gtest/gtest.h>

namespace figura::engine::test {
namespace {

using figura::test::DT;

class ParticleSystemTest : public ::testing::Test {
protected:
    // Turns off continuous emission and looping, so a test sees just the particles it asks for.
    // The object is returned before it is awakened; fields read on waking must be set first.
    ParticleSystem& Effect(Scene& s, const char* name = "Effect", GameObject* parent = nullptr) {
        GameObject& obj = s.CreateObject(name, parent);
        ParticleSystem& p = obj.AddComponent<ParticleSystem>();
        p.emissionRate = 0.0f;
        p.looping = false;
        return p;
    }
    static void Frames(Scene& s, int n) {
        for (int i = 0; i < n; ++i) s.Tick(DT);
    }
    Scene scene;
};

TEST_F(ParticleSystemTest, BurstEmitsItsCountAtItsTime) {
    ParticleSystem& p = Effect(scene);
    p.bursts = {{0.0f, 25}, {0.5f, 5}};
    p.startLifetime = {10.0f, 10.0f};
    scene.Awaken(p.Owner());
    Frames(scene, 1);
    EXPECT_EQ(p.ParticleCount(), 25u);
    // This reaches frame 29, just short of 0.5 s; the second burst comes on frame 30 and brings
    // the count to 25 + 5.
    Frames(scene, 28);
    EXPECT_EQ(p.ParticleCount(), 25u);
    Frames(scene, 1);
    EXPECT_EQ(p.ParticleCount(), 30u);
}

TEST_F(ParticleSystemTest, ParticlesDieAfterTheirLifetime) {
    ParticleSystem& p = Effect(scene);
    p.bursts = {{0.0f, 8}};
    p.startLifetime = {0.5f, 0.5f}; // 30 frames
    p.duration = 1.0f;
    scene.Awaken(p.Owner());
    Frames(scene, 30); // born on the first frame, 29 frames old
    EXPECT_EQ(p.ParticleCount(), 8u);
    Frames(scene, 1);
    EXPECT_EQ(p.ParticleCount(), 0u);
    // No particle is left after 31 frames, yet the effect is still inside its 1 s duration. It
    // stops being alive once both the particles and the duration are gone.
    EXPECT_TRUE(p.IsEmitting());
    Frames(scene, 30);
    EXPECT_FALSE(p.IsAlive());
}

TEST_F(ParticleSystemTest, EmissionRateAndLoopingBursts) {
    struct Case {
        float rate;
        bool looping;
        int frames;
        size_t expected;
    };
    // 1 s cycles with a burst of 5 at the start
    for (const Case c : {Case{10.0f, false, 60, 15}, Case{0.0f, true, 150, 15}, Case{0.0f, false, 150, 5},
                         Case{20.0f, true, 120, 55}}) { // the third cycle starts on frame 120
        // Each case has its own scene, as effects in the shared one would keep running.
        Scene s;
        ParticleSystem& p = Effect(s);
        p.emissionRate = c.rate;
        p.looping = c.looping;
        p.duration = 1.0f;
        p.bursts = {{0.0f, 5}};
        p.startLifetime = {100.0f, 100.0f};
        s.Awaken(p.Owner());
        Frames(s, c.frames);
        EXPECT_EQ(p.ParticleCount(), c.expected) << "rate " << c.rate << " looping " << c.looping;
    }
}

TEST_F(ParticleSystemTest, ColourAndSizeOverLifeAtMidLife) {
    ParticleSystem& p = Effect(scene);
    // Without this the effect would start playing on waking; here the one particle comes from
    // Emit.
    p.playOnAwake = false;
    p.startLifetime = {2.0f, 2.0f};
    p.startSize = {2.0f, 2.0f};
    p.startColor = {1.0f, 1.0f, 1.0f, 0.8f};
    p.colorOverLife = {{1.0f, {0.0f, 0.0f, 1.0f, 0.0f}}, {0.0f, {1.0f, 0.0f, 0.0f, 1.0f}}}; // sorted on wake
    p.sizeOverLife = {{0.0f, 1.0f}, {1.0f, 3.0f}};
    scene.Awaken(p.Owner());
    p.Emit(1);
    // One second of a two second life puts the particle at 0.5 on both curves.
    p.Simulate(1.0f);
    ASSERT_EQ(p.ParticleCount(), 1u);
    const Particle& q = p.Particles()[0];
    const Color c = p.ColorOf(q);
    EXPECT_NEAR(c.r, 0.5f, 1e-5);
    EXPECT_NEAR(c.g, 0.0f, 1e-5);
    EXPECT_NEAR(c.b, 0.5f, 1e-5);
    // The curve multiplies the start values: alpha 0.5 times 0.8 is 0.4, and the size below is 2
    // times 2, so 4.
    EXPECT_NEAR(c.a, 0.4f, 1e-5);
    EXPECT_NEAR(p.SizeOf(q), 4.0f, 1e-5);
}

TEST_F(ParticleSystemTest, SpeedDirectionAndGravityMoveParticles) {
    ParticleSystem& p = Effect(scene);
    p.playOnAwake = false;
    p.startSpeed = {2.0f, 2.0f};
    p.direction = 0.0f;
    p.gravity = {0.0f, -10.0f};
    p.startLifetime = {10.0f, 10.0f};
    p.Owner().transform.SetPosition({1.0f, 1.0f});
    p.Owner().transform.SetRotation(90.0f); // direction follows the object: now straight up
    scene.Awaken(p.Owner());
    p.Emit(1);
    p.Simulate(0.5f);
    const Particle& q = p.Particles()[0];
    EXPECT_NEAR(q.velocity.x, 0.0f, 1e-5);
    // The start speed of 2 points up after the rotation, and gravity takes away 10 times 0.5 s.
    EXPECT_NEAR(q.velocity.y, 2.0f - 5.0f, 1e-5);
    EXPECT_NEAR(q.position.x, 1.0f, 1e-5);
    // Only the side is checked, since the exact height depends on the integration: the closed
    // formula gives 0.75, a single step with the final velocity gives -0.5.
    EXPECT_LT(q.position.y, 1.0f);
}

TEST_F(ParticleSystemTest, SameSeedGivesTheSameEffect) {
    auto run = [this](uint64_t seed) {
        Scene s;
        // Seeded before waking, so every random draw of the effect comes after it.
        s.random.Seed(seed);
        ParticleSystem& p = Effect(s);
        p.emissionRate = 30.0f;
        p.looping = true;
        p.bursts = {{0.0f, 20}};
        p.spread = 360.0f;
        p.shapeRadius = 0.5f;
        p.startSpeed = {1.0f, 4.0f};
        p.startLifetime = {0.5f, 1.5f};
        p.startSize = {0.1f, 0.3f};
        s.Awaken(p.Owner());
        Frames(s, 45);
        std::vector<float> out;
        // Position and start size together cover the random direction, speed, shape and size.
        for (const Particle& q : p.Particles()) out.insert(out.end(), {q.position.x, q.position.y, q.startSize});
        return out;
    };
    const auto a = run(7);
    // Two empty runs would also compare equal, so this has to hold before the next line means
    // anything. The comparison of floats is exact on purpose.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, run(7));
    EXPECT_NE(a, run(8));
}

TEST_F(ParticleSystemTest, PlayStopAndClearReachTheChildren) {
    ParticleSystem& parent = Effect(scene, "Fireworks");
    // Made as a child object of the first effect; Awaken, Play, Stop and Clear are called on the
    // parent alone.
    ParticleSystem& child = Effect(scene, "Sparks", &parent.Owner());
    for (ParticleSystem* p : {&parent, &child}) {
        p->playOnAwake = false;
        p->emissionRate = 60.0f;
        p->looping = true;
        p->startLifetime = {10.0f, 10.0f};
    }
    scene.Awaken(parent.Owner());
    parent.Play();
    EXPECT_TRUE(child.IsEmitting());
    Frames(scene, 10);
    // 60 particles a second over 10 frames is 10.
    EXPECT_EQ(child.ParticleCount(), 10u);
    parent.Stop();
    Frames(scene, 10);
    EXPECT_FALSE(child.IsEmitting());
    // Stop ends the emission but leaves living particles alone; removing them takes Clear.
    EXPECT_EQ(child.ParticleCount(), 10u);
    parent.Clear();
    EXPECT_FALSE(child.IsAlive());
    EXPECT_FALSE(parent.IsAlive());
}

TEST_F(ParticleSystemTest, DrawsDiscsThroughTheRenderDevice) {
    auto& device = scene.AddSystem<RenderDevice>(std::make_shared<HeadlessBackend>(100, 100));
    GameObject& cam = scene.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>().backgroundColor = {0.0f, 0.0f, 0.0f, 1.0f};
    ParticleSystem& p = Effect(scene);
    p.playOnAwake = false;
    p.startSpeed = {0.0f, 0.0f};
    // With no speed the disc stays at the object's position, in front of the camera at the origin,
    // and covers the centre of the picture.
    p.startSize = {4.0f, 4.0f};
    p.startColor = {1.0f, 0.0f, 0.0f, 1.0f};
    scene.Awaken(cam);
    scene.Awaken(p.Owner());
    p.Emit(1);
    // Rendered straight after Emit, without a tick, so the particle is still at its birth state.
    scene.Render();
    EXPECT_EQ(device.LastStats().worldItems, 1);
    EXPECT_EQ(device.LastStats().rejected, 0);
    std::vector<uint8_t> rgba;
    PixelSize size{};
    ASSERT_TRUE(device.ReadFrame(rgba, size));
    // Four bytes per pixel, row by row: for 100 by 100 the index is (50 * 100 + 50) * 4 = 20200,
    // the red byte of the centre pixel.
    const size_t centre = (static_cast<size_t>(size.height / 2) * static_cast<size_t>(size.width) + size.width / 2) * 4;
    EXPECT_GT(rgba[centre], 200);
    EXPECT_LT(rgba[centre + 1], 50);
    const size_t corner = 0;
    // The first pixel keeps the black background, so the disc doesn't fill the frame.
    EXPECT_LT(rgba[corner], 50);
}

TEST_F(ParticleSystemTest, DescriptionConfiguresTheEffect) {
    ComponentRegistry registry;
    RegisterParticleComponents(registry);
    const Json description = Json::parse(R"({"version": 1, "root": {"name": "Confetti", "components": [
        {"type": "ParticleSystem", "fields": {"duration": 2, "looping": false, "emissionRate": 0,
         "bursts": [{"time": 0, "count": 12}], "startLifetime": [1, 2], "startSpeed": 3, "spread": 90,
         "startColor": [1, 0.5, 0, 1], "colorOverLife": [{"t": 0, "color": [1, 1, 1, 1]}, {"t": 1, "color": [1, 1, 1, 0]}],
         "sizeOverLife": [{"t": 0, "value": 1}, {"t": 1, "value": 0}], "sortingLayer": "Foreground",
         "maxParticles": 50}}]}})");
    GameObject* obj = Prefab::Build(scene, registry, nullptr, description, "Test/Confetti", nullptr, false);
    ASSERT_NE(obj, nullptr);
    ParticleSystem* p = obj->GetComponent<ParticleSystem>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->bursts.size(), 1u);
    EXPECT_FLOAT_EQ(p->startLifetime.max, 2.0f);
    // A range can be given as a pair or as one number; the single 3 sets min.
    EXPECT_FLOAT_EQ(p->startSpeed.min, 3.0f);
    EXPECT_EQ(p->sortingLayer.value, SortingLayer::FOREGROUND);
    Frames(scene, 1);
    EXPECT_EQ(p->ParticleCount(), 12u);

    // Starts after the valid description was built, so the count below belongs to the bad one.
    LogCapture logs;
    const Json bad = Json::parse(R"({"version": 1, "root": {"name": "Bad", "components": [
        {"type": "ParticleSystem", "fields": {"bursts": [{"time": 0, "count": -3}]}}]}})");
    // A negative count doesn't fail the build: the object is still returned, and one log line
    // names the description and the field.
    ASSERT_NE(Prefab::Build(scene, registry, nullptr, bad, "Test/Bad", nullptr, false), nullptr);
    EXPECT_EQ(logs.Count("Test/Bad"), 1u);
    EXPECT_TRUE(logs.Contains("count"));
}

} // namespace
} // namespace figura::engine::test
