/*
 * Shared set-up for physics tests: a scene with a physics world, a helper that builds objects with
 * a chosen collider shape, and a component that records trigger callbacks. Every object made by
 * Make writes to the fixture's one journal, so the lines keep the order of the callbacks across
 * objects. A test makes its objects, calls Step and compares what Take returns.
 */
#pragma once

#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PolygonCollider2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace figura::engine::test {

/// Writes "enter:B", "stay:B", "exit:B" (B = the other collider's object name) into a shared journal.
struct Recorder : Component {
    std::vector<std::string>* journal = nullptr;
    std::function<void(Collider2D&)> onEnter;
    void Note(const char* what, Collider2D& other) {
        // The line begins with this object's own name, as in "A.enter:B". With no journal set
        // nothing is written, but onEnter still runs.
        if (journal) journal->push_back(Owner().Name() + "." + what + ":" + other.Owner().Name());
    }
    void OnTriggerEnter2D(Collider2D& other) override {
        Note("enter", other);
        // Called after the line is written, so entries caused by the hook follow it.
        if (onEnter) onEnter(other);
    }
    void OnTriggerStay2D(Collider2D& other) override { Note("stay", other); }
    void OnTriggerExit2D(Collider2D& other) override { Note("exit", other); }
};

enum class Shape { Box, Circle, Polygon, Concave, Edge };

/// A U-shaped silhouette 4 wide, 4 high, with a 2 wide, 3 deep notch open at the top (centre at the origin).
inline std::vector<Vec2> UOutline() { return {{-2, -2}, {2, -2}, {2, 2}, {1, 2}, {1, -1}, {-1, -1}, {-1, 2}, {-2, 2}}; }

inline Collider2D& AddShape(GameObject& o, Shape s, bool trigger) {
    Collider2D* c = nullptr;
    switch (s) {
    case Shape::Box: c = &o.AddComponent<BoxCollider2D>(); break;
    case Shape::Circle: c = &o.AddComponent<CircleCollider2D>(); break;
    case Shape::Polygon: {
        auto& p = o.AddComponent<PolygonCollider2D>();
        p.paths = {{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.0f, 0.6f}}};
        c = &p;
        break;
    }
    case Shape::Concave: {
        auto& p = o.AddComponent<PolygonCollider2D>();
        p.paths = {UOutline()};
        c = &p;
        break;
    }
    case Shape::Edge: {
        auto& e = o.AddComponent<EdgeCollider2D>();
        // The first point is repeated at the end, because an edge chain needs it to close the
        // square.
        e.points = {{-3, -3}, {3, -3}, {3, 3}, {-3, 3}, {-3, -3}}; // closed square outline, hollow inside
        c = &e;
        break;
    }
    }
    c->isTrigger = trigger;
    return *c;
}

class PhysicsTest : public ::testing::Test {
protected:
    Scene scene;
    // Initialised from scene, so scene must stay declared above it.
    PhysicsWorld& world = scene.AddSystem<PhysicsWorld>();
    std::vector<std::string> journal;

    GameObject& Make(const std::string& name, Vec2 pos, Shape s, bool trigger = true) {
        GameObject& o = scene.CreateObject(name);
        o.transform.SetPosition(pos);
        AddShape(o, s, trigger);
        o.AddComponent<Recorder>().journal = &journal;
        return o;
    }
    // Ticks by exactly one fixed step, so a call advances the physics once.
    void Step() { scene.Tick(Clock::FIXED_STEP); }
    /// Journal lines since the last call.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        // Swaps the contents only; the recorders' pointers to journal remain valid.
        out.swap(journal);
        return out;
    }
};

using Lines = std::vector<std::string>;

} // namespace figura::engine::test
