// One fixed step with 300 moving trigger colliders (boxes, circles, 40-point concave silhouettes): our
// PhysicsWorld against a Box2D b2World of sensor fixtures in the same places with the same motion.
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/ConvexSplitter.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PolygonCollider2D.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace figura::engine;

namespace {

constexpr int COUNT = 300;
constexpr float AREA = 30.0f; // square side, world units
constexpr float DT = Clock::FIXED_STEP;

enum class Kind { Box, Circle, Concave };

std::vector<Vec2> Silhouette() {
    std::vector<Vec2> pts;
    for (int i = 0; i < 40; ++i) {
        const float a = static_cast<float>(i) / 40.0f * 6.2831853f;
        const float r = 0.9f + 0.35f * std::sin(5.0f * a) + 0.1f * std::cos(3.0f * a);
        pts.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return pts;
}

/// Shared layout and motion: both worlds read their next positions from here.
struct Motion {
    std::vector<Kind> kinds;
    std::vector<Vec2> pos, vel;
    std::vector<float> rot, spin;

    Motion() {
        std::mt19937 rng(1234);
        std::uniform_real_distribution<float> where(0.0f, AREA), speed(-3.0f, 3.0f), turn(-90.0f, 90.0f);
        for (int i = 0; i < COUNT; ++i) {
            kinds.push_back(static_cast<Kind>(i % 3));
            pos.push_back({where(rng), where(rng)});
            vel.push_back({speed(rng), speed(rng)});
            rot.push_back(0.0f);
            spin.push_back(turn(rng));
        }
    }
    void Advance() {
        for (int i = 0; i < COUNT; ++i) {
            Vec2& p = pos[i];
            Vec2& v = vel[i];
            p += v * DT;
            if (p.x < 0 || p.x > AREA) v.x = -v.x;
            if (p.y < 0 || p.y > AREA) v.y = -v.y;
            rot[i] += spin[i] * DT;
        }
    }
};

void OurStep(benchmark::State& state) {
    Motion motion;
    Scene scene;
    auto& world = scene.AddSystem<PhysicsWorld>();
    std::vector<GameObject*> objs;
    const std::vector<Vec2> outline = Silhouette();
    for (int i = 0; i < COUNT; ++i) {
        GameObject& o = scene.CreateObject("c");
        o.transform.SetPosition(motion.pos[i]);
        Collider2D* c = nullptr;
        switch (motion.kinds[i]) {
        case Kind::Box: c = &o.AddComponent<BoxCollider2D>(); break;
        case Kind::Circle: c = &o.AddComponent<CircleCollider2D>(); break;
        case Kind::Concave: {
            auto& p = o.AddComponent<PolygonCollider2D>();
            p.paths = {outline};
            c = &p;
            break;
        }
        }
        c->isTrigger = true;
        objs.push_back(&o);
    }
    scene.Tick(DT); // awaken and settle the first pairs
    for (auto _ : state) {
        motion.Advance();
        for (int i = 0; i < COUNT; ++i) {
            objs[i]->transform.SetPosition(motion.pos[i]);
            objs[i]->transform.SetLocalRotation(motion.rot[i]);
        }
        world.FixedStep(scene, DT);
    }
    state.counters["pairs"] = static_cast<double>(world.PairCount());
}

struct Counter : b2ContactListener {
    int begins = 0, ends = 0;
    void BeginContact(b2Contact*) override { ++begins; }
    void EndContact(b2Contact*) override { ++ends; }
};

void Box2DStep(benchmark::State& state, b2BodyType type) {
    Motion motion;
    b2World world(b2Vec2(0.0f, 0.0f));
    world.SetAllowSleeping(false);
    Counter counter;
    world.SetContactListener(&counter);
    ColliderGeometry pieces;
    std::string why;
    ConvexSplitter::Split(Silhouette(), pieces, why);
    std::vector<b2Body*> bodies;
    for (int i = 0; i < COUNT; ++i) {
        b2BodyDef bd;
        bd.type = type;
        bd.position.Set(motion.pos[i].x, motion.pos[i].y);
        b2Body* body = world.CreateBody(&bd);
        b2FixtureDef fd;
        fd.isSensor = true;
        fd.density = 1.0f;
        switch (motion.kinds[i]) {
        case Kind::Box: {
            b2PolygonShape s;
            s.SetAsBox(0.5f, 0.5f);
            fd.shape = &s;
            body->CreateFixture(&fd);
            break;
        }
        case Kind::Circle: {
            b2CircleShape s;
            s.m_radius = 0.5f;
            fd.shape = &s;
            body->CreateFixture(&fd);
            break;
        }
        case Kind::Concave:
            for (const ColliderPiece& p : pieces) {
                b2Vec2 v[ColliderPiece::MAX_VERTICES];
                for (int k = 0; k < p.count; ++k) v[k].Set(p.vertices[k].x, p.vertices[k].y);
                b2PolygonShape s;
                s.Set(v, p.count);
                fd.shape = &s;
                body->CreateFixture(&fd);
            }
            break;
        }
        bodies.push_back(body);
    }
    world.Step(DT, 8, 3);
    for (auto _ : state) {
        motion.Advance();
        for (int i = 0; i < COUNT; ++i) {
            // velocities that land each body exactly where our world's objects are put
            const b2Vec2 p = bodies[i]->GetPosition();
            bodies[i]->SetLinearVelocity(b2Vec2((motion.pos[i].x - p.x) / DT, (motion.pos[i].y - p.y) / DT));
            bodies[i]->SetAngularVelocity((motion.rot[i] * DEG_TO_RAD - bodies[i]->GetAngle()) / DT);
        }
        world.Step(DT, 8, 3);
    }
    int touching = 0;
    for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) touching += c->IsTouching() ? 1 : 0;
    state.counters["pairs"] = touching; // per fixture pair: a concave silhouette counts once per piece
    state.counters["pieces"] = static_cast<double>(pieces.size());
}

void BM_PhysicsWorldStep(benchmark::State& state) { OurStep(state); }
// Kinematic bodies, as the game's objects move: Box2D 2.4 never pairs two kinematic bodies, so this one
// pays for the broad phase only and reports no sensor contacts.
void BM_Box2DKinematicSensorsStep(benchmark::State& state) { Box2DStep(state, b2_kinematicBody); }
// The same sensors on dynamic bodies (no gravity, driven by velocity), so Box2D does the overlap work too.
void BM_Box2DDynamicSensorsStep(benchmark::State& state) { Box2DStep(state, b2_dynamicBody); }

} // namespace

BENCHMARK(BM_PhysicsWorldStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Box2DKinematicSensorsStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Box2DDynamicSensorsStep)->Unit(benchmark::kMicrosecond);
