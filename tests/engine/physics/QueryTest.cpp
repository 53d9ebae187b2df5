/*
 * Drives the physics world's point and ray queries against known shapes, then checks how unusable
 * shapes are turned away, how a concave outline is cut into convex pieces and which component
 * fields are registered. The query tests place objects through the fixture, run a step and compare
 * the results by owner name. The bad-input tests step several times to show that a failure is
 * logged once.
 */
#include "PhysicsFixture.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/ConvexSplitter.h"
#include "engine/physics/PhysicsComponents.h"

using namespace figura::engine;
using namespace figura::engine::test;

namespace {

// Keeps the order of the query result, so a comparison with a list checks sorting as well as
// membership.
std::vector<std::string> Names(const std::vector<Collider2D*>& cs) {
    std::vector<std::string> out;
    for (Collider2D* c : cs) out.push_back(c->Owner().Name());
    return out;
}
std::vector<std::string> Names(const std::vector<RaycastHit2D>& hits) {
    std::vector<std::string> out;
    for (const auto& h : hits) out.push_back(h.collider->Owner().Name());
    return out;
}

} // namespace

TEST_F(PhysicsTest, PointQueryFiltersByLayerAndHitsTriggers) {
    GameObject& drag = Make("Drag", {0, 0}, Shape::Box, false);
    drag.SetLayer(Layers::DRAGGABLE);
    Make("Sensor", {0.2f, 0}, Shape::Circle, true); // default layer
    GameObject& ui = Make("Ignored", {0, 0}, Shape::Box);
    ui.SetLayer(Layers::IGNORE_RAYCAST);
    Step();
    EXPECT_EQ(Names(world.OverlapPoint({0.1f, 0}, Layers::Mask(Layers::DRAGGABLE))), Lines{"Drag"});
    EXPECT_EQ(Names(world.OverlapPoint({0.1f, 0})), (Lines{"Sensor", "Drag"})); // default mask skips Ignore Raycast
    EXPECT_EQ(world.OverlapPoint({0.1f, 0}, Layers::ALL).size(), 3u);
    // A zero direction turns the ray into a point test at its origin, even with an unlimited
    // length.
    const RaycastHit2D hit = world.Raycast({0.1f, 0}, {0, 0}, PhysicsWorld::UNLIMITED, Layers::Mask(Layers::DRAGGABLE));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->Owner().Name(), "Drag");
    EXPECT_FALSE(world.Raycast({0.1f, 0}, {}, PhysicsWorld::UNLIMITED, Layers::Mask(Layers::UI)));
    EXPECT_TRUE(world.OverlapPoint({3, 3}).empty());
}

TEST_F(PhysicsTest, PointHitsNearestBoundsCentreFirstTiesInEnableOrder) {
    Make("Wide", {0, 0}, Shape::Concave);    // bounds centre (0, 0)
    Make("Small", {1.2f, 0.8f}, Shape::Box); // bounds centre (1.2, 0.8)
    Make("Twin", {1.2f, 0.8f}, Shape::Box);  // same centre, enabled later
    Step();
    // From (1.3, 0.9) the two boxes' centres are about 0.14 away and the U's about 1.58, so the
    // boxes come first.
    EXPECT_EQ(Names(world.OverlapPoint({1.3f, 0.9f})), (Lines{"Small", "Twin", "Wide"}));
    EXPECT_EQ(Names(world.OverlapPoint({1.5f, -1.5f})), Lines{"Wide"}); // in the U's base
    // The notch lies within the U's bounds, so a test against bounds alone would report a hit
    // here.
    EXPECT_TRUE(world.OverlapPoint({0.0f, 0.5f}).empty());              // in the U's notch
    EXPECT_EQ(world.Raycast({1.3f, 0.9f}, {0, 0}).collider->Owner().Name(), "Small");
}

TEST_F(PhysicsTest, RayHitsAreOrderedByDistance) {
    Make("Far", {6, 0}, Shape::Box);
    Make("Near", {2, 0}, Shape::Circle, false);
    Make("Mid", {4, 0}, Shape::Polygon);
    Make("Off", {4, 3}, Shape::Box);
    GameObject& edge = Make("Edge", {12, 0}, Shape::Edge);
    (void)edge;
    Step();
    const auto hits = world.RaycastAll({0, 0}, {2, 0}); // direction need not be unit length
    EXPECT_EQ(Names(hits), (Lines{"Near", "Mid", "Far", "Edge"}));
    ASSERT_EQ(hits.size(), 4u);
    // The circle's near side is at 2 - 0.5. Distance is in world units: counted in lengths of the
    // direction (2, 0) it would be 0.75.
    EXPECT_NEAR(hits[0].distance, 1.5f, 1e-4f);
    EXPECT_NEAR(hits[0].point.x, 1.5f, 1e-4f);
    EXPECT_NEAR(hits[0].normal.x, -1.0f, 1e-4f);
    EXPECT_NEAR(hits[2].distance, 5.5f, 1e-4f);
    EXPECT_NEAR(hits[3].distance, 9.0f, 1e-4f); // the outline's left side at x = 12 - 3
    for (size_t i = 1; i < hits.size(); ++i) EXPECT_LE(hits[i - 1].fraction, hits[i].fraction);

    const RaycastHit2D first = world.Raycast({0, 0}, {1, 0}, 10.0f);
    EXPECT_EQ(first.collider->Owner().Name(), "Near");
    // The fraction is the distance over the ray's length: 1.5 / 10 = 0.15.
    EXPECT_NEAR(first.fraction, 0.15f, 1e-5f);
    EXPECT_EQ(Names(world.RaycastAll({0, 0}, {1, 0}, 5.0f)), (Lines{"Near", "Mid"})); // the distance limits
    // Starts inside the hollow outline, which does not count as starting inside a shape, so its
    // left side at x = 9 is hit after 1 unit; Far's right side at 6.5 follows after 3.5.
    EXPECT_EQ(Names(world.RaycastAll({10, 0}, {-1, 0}, 10.0f, Layers::Mask(0))), (Lines{"Edge", "Far", "Mid", "Near"}));
}

TEST_F(PhysicsTest, RayStartingInsideHitsAtTheOrigin) {
    Make("Box", {0, 0}, Shape::Box);
    Step();
    // The start point is already in the box, so the hit is the origin itself, not the side at y =
    // 0.5 where the ray leaves.
    const RaycastHit2D hit = world.Raycast({0.1f, 0.1f}, {0, 1}, 5.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_EQ(hit.point, (Vec2{0.1f, 0.1f}));
}

TEST_F(PhysicsTest, QueriesSeeObjectsMovedSinceTheLastStep) {
    GameObject& b = Make("B", {0, 0}, Shape::Box);
    Step();
    // No step follows the move or the disabling below, so the queries have to pick up both changes
    // themselves.
    b.transform.SetPosition({5, 5});
    EXPECT_TRUE(world.OverlapPoint({0, 0}).empty());
    EXPECT_EQ(world.OverlapPoint({5, 5}).size(), 1u);
    b.GetComponent<Collider2D>()->SetEnabled(false);
    EXPECT_TRUE(world.OverlapPoint({5, 5}).empty());
}

// --- bad input ---

namespace {
// One unusable collider: make adds it to the object, and logged is a piece of the message it must
// cause. The name becomes part of the test's name, so it must be unique.
struct BadCase {
    const char* name;
    std::function<void(GameObject&)> make;
    const char* logged;
};

const BadCase BAD[] = {
    {"PolygonTwoPoints",
     [](GameObject& o) {
         o.AddComponent<PolygonCollider2D>().paths = {{{0, 0}, {1, 0}, {1, 0}}};
     },
     "fewer than 3 distinct points"},
    {"PolygonCollinear",
     [](GameObject& o) {
         o.AddComponent<PolygonCollider2D>().paths = {{{0, 0}, {1, 1}, {2, 2}, {3, 3}}};
     },
     "collinear"},
    {"PolygonBowTie",
     [](GameObject& o) {
         // The first side, along y = x, meets the third, from (2, 0) to (0, 1), at (2/3, 2/3).
         o.AddComponent<PolygonCollider2D>().paths = {{{0, 0}, {2, 2}, {2, 0}, {0, 1}}};
     },
     "crosses itself"},
    {"PolygonNaN",
     [](GameObject& o) {
         o.AddComponent<PolygonCollider2D>().paths = {{{0, 0}, {1, NAN}, {1, 1}}};
     },
     "not finite"},
    {"PolygonNoPath", [](GameObject& o) { o.AddComponent<PolygonCollider2D>(); }, "no path"},
    {"BoxZero",
     [](GameObject& o) {
         o.AddComponent<BoxCollider2D>().size = {0, 1};
     },
     "positive size"},
    {"BoxNaN",
     [](GameObject& o) {
         // NaN makes every ordered comparison false, so a check for size <= 0 alone would let it
         // through.
         o.AddComponent<BoxCollider2D>().size = {NAN, 1};
     },
     "positive size"},
    {"CircleNaN", [](GameObject& o) { o.AddComponent<CircleCollider2D>().radius = NAN; }, "positive radius"},
    {"EdgeOnePoint",
     [](GameObject& o) {
         o.AddComponent<EdgeCollider2D>().points = {{1, 1}, {1, 1}};
     },
     "at least 2 distinct points"},
    {"OffsetNaN",
     [](GameObject& o) {
         o.AddComponent<BoxCollider2D>().offset = {NAN, 0};
     },
     "non-finite offset"},
};

class BadShapes : public PhysicsTest, public ::testing::WithParamInterface<BadCase> {};
} // namespace

TEST_P(BadShapes, AreLoggedOnceAndCollideWithNothing) {
    LogCapture log;
    GameObject& bad = scene.CreateObject("Bad");
    GetParam().make(bad);
    // The cast holds because make adds nothing but colliders. As triggers they would report
    // contacts if they had a shape, which gives the empty Take below its meaning.
    for (auto& c : bad.Components()) static_cast<Collider2D*>(c.get())->isTrigger = true;
    Make("Other", {0.5f, 0.5f}, Shape::Box);
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_EQ(log.Count(GetParam().logged), 1u) << ::testing::PrintToString(log.Lines());
    EXPECT_EQ(log.Count("\"Bad\""), 1u);
    EXPECT_EQ(Take(), Lines{});
    EXPECT_EQ(world.OverlapPoint({0.5f, 0.5f}, Layers::ALL).size(), 1u); // only Other
    EXPECT_FALSE(world.Raycast({NAN, 0}, {1, 0}));                       // a bad query: a log line, no hit
    EXPECT_EQ(log.Count("non-finite origin"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Inputs, BadShapes, ::testing::ValuesIn(BAD),
                         [](const auto& info) { return std::string(info.param.name); });

// an empty path compared its null data with memcmp at every step, which stopped a halt-on-error run
TEST_F(PhysicsTest, EmptyPolygonPathCollidesWithNothingStepAfterStep) {
    GameObject& o = scene.CreateObject("Empty");
    auto& poly = o.AddComponent<PolygonCollider2D>();
    poly.isTrigger = true;
    poly.SetPath(0, {});
    Make("Probe", {0, 0}, Shape::Box);
    // Starts after the path is set, so the line counted below has to come from the steps.
    LogCapture log;
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_TRUE(world.OverlapPoint({0.0f, 0.0f}, Layers::ALL).size() == 1u);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(log.Count("path 0 skipped"), 1u) << "built once, not every step";
}

TEST(ConvexSplitter, ConcaveOutlineSplitsIntoSmallConvexPiecesCoveringItsArea) {
    // a 40-point wobbly silhouette, like a character outline
    std::vector<Vec2> outline;
    for (int i = 0; i < 40; ++i) {
        const float a = static_cast<float>(i) / 40.0f * 6.2831853f;
        // The radius stays between 0.9 and 3.1 (2 plus or minus 1.1), so it never reaches zero and
        // the outline, followed by angle, cannot cross itself.
        const float r = 2.0f + 0.8f * std::sin(5.0f * a) + 0.3f * std::cos(3.0f * a);
        outline.push_back({r * std::cos(a), r * std::sin(a)});
    }
    std::reverse(outline.begin(), outline.end()); // clockwise input is accepted too
    ColliderGeometry pieces;
    std::string why;
    ASSERT_TRUE(ConvexSplitter::Split(outline, pieces, why)) << why;
    float area = 0.0f;
    for (const ColliderPiece& p : pieces) {
        ASSERT_GE(p.count, 3);
        ASSERT_LE(p.count, ColliderPiece::MAX_VERTICES);
        std::vector<Vec2> ring(p.vertices.begin(), p.vertices.begin() + p.count);
        // A positive cross product at each corner means a convex piece wound counter-clockwise,
        // although the outline went in clockwise.
        for (size_t i = 0; i < ring.size(); ++i)
            EXPECT_GT(
                Cross(ring[(i + 1) % ring.size()] - ring[i], ring[(i + 2) % ring.size()] - ring[(i + 1) % ring.size()]),
                0.0f);
        area += ConvexSplitter::SignedArea(ring);
    }
    // The clockwise outline has a negative signed area, hence the minus. Equal totals show that
    // the pieces neither lose area nor add any.
    EXPECT_NEAR(area, -ConvexSplitter::SignedArea(outline), 1e-3f);
    // Cutting a simple polygon of n points into triangles gives n - 2 of them, here 40 - 2 = 38.
    EXPECT_LT(pieces.size(), 38u); // merging did something beyond raw triangles
}

TEST(PhysicsComponents, RegisterTheirConfiguredFields) {
    ComponentRegistry registry;
    RegisterPhysicsComponents(registry);
    const struct {
        const char* type;
        const char* field;
    } expected[] = {{"BoxCollider2D", "size"},       {"BoxCollider2D", "isTrigger"}, {"CircleCollider2D", "radius"},
                    {"CircleCollider2D", "offset"},  {"PolygonCollider2D", "paths"}, {"EdgeCollider2D", "points"},
                    {"EdgeCollider2D", "edgeRadius"}};
    for (const auto& e : expected) {
        const ComponentTypeInfo* info = registry.Find(e.type);
        ASSERT_NE(info, nullptr) << e.type;
        EXPECT_NE(info->Field(e.field), nullptr) << e.type << "." << e.field;
        EXPECT_NE(info->create, nullptr);
    }
    // The base is registered, so Find returns an entry, but that entry has no create function.
    EXPECT_EQ(registry.Find("Collider2D")->create, nullptr); // abstract base
}
