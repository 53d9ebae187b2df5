#include "PhysicsFixture.h"

using namespace figura::engine;
using namespace figura::engine::test;

namespace {

struct PairCase {
    const char* name;
    Shape a, b;
    Vec2 touch; ///< where B overlaps A (A sits at the origin)
    Vec2 near;  ///< close to A but not overlapping: bounds overlap, shapes don't
};

// The shapes the game puts together: draggable boxes, holding-effect circles, sensor polygons, the concave
// silhouette and its edge outline.
const PairCase PAIRS[] = {
    {"BoxBox", Shape::Box, Shape::Box, {0.9f, 0.0f}, {1.1f, 0.0f}},
    {"BoxCircle", Shape::Box, Shape::Circle, {0.9f, 0.3f}, {0.9f, 0.9f}}, // near: off the corner
    {"CircleCircle", Shape::Circle, Shape::Circle, {0.7f, 0.7f}, {0.75f, 0.75f}},
    {"PolygonCircle", Shape::Polygon, Shape::Circle, {0.0f, 1.0f}, {0.8f, 0.7f}},
    {"ConcaveBox", Shape::Concave, Shape::Box, {1.5f, 1.5f}, {0.0f, 0.5f}}, // in the notch: no contact
    {"ConcaveCircle", Shape::Concave, Shape::Circle, {-1.5f, 2.0f}, {0.0f, 0.3f}},
    {"ConcavePolygon", Shape::Concave, Shape::Polygon, {0.0f, -1.5f}, {0.0f, 1.2f}},
    {"ConcaveConcave", Shape::Concave, Shape::Concave, {3.5f, 0.0f}, {4.05f, 0.0f}},
    {"EdgeBox", Shape::Edge, Shape::Box, {3.0f, 0.0f}, {0.0f, 0.0f}}, // near: inside the hollow outline
    {"EdgeCircle", Shape::Edge, Shape::Circle, {-3.3f, 1.0f}, {-2.0f, 1.0f}},
    {"EdgeConcave", Shape::Edge, Shape::Concave, {0.0f, 4.5f}, {0.0f, 0.0f}},
};

class TriggerPairs : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

} // namespace

TEST_P(TriggerPairs, EnterStayExitAcrossFixedSteps) {
    const PairCase& c = GetParam();
    Make("A", {0, 0}, c.a);
    GameObject& b = Make("B", {20, 0}, c.b);
    Step();
    EXPECT_EQ(Take(), Lines{});

    b.transform.SetPosition(c.near);
    Step();
    EXPECT_EQ(Take(), Lines{}) << "near miss counted as contact";

    b.transform.SetPosition(c.touch);
    Step();
    EXPECT_EQ(Take(), (Lines{"A.enter:B", "B.enter:A"}));
    Step();
    EXPECT_EQ(Take(), (Lines{"A.stay:B", "B.stay:A"}));

    b.transform.SetPosition(c.near);
    Step();
    EXPECT_EQ(Take(), (Lines{"A.exit:B", "B.exit:A"}));
    Step();
    EXPECT_EQ(Take(), Lines{});
}

INSTANTIATE_TEST_SUITE_P(Shapes, TriggerPairs, ::testing::ValuesIn(PAIRS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, SolidPairsDoNotReportOnlyTriggersDo) {
    Make("A", {0, 0}, Shape::Box, false);
    Make("B", {0.5f, 0}, Shape::Box, false);
    Make("T", {-0.7f, 0}, Shape::Circle, true);
    Step();
    EXPECT_EQ(Take(), (Lines{"A.enter:T", "T.enter:A"})); // A-B solid pair never reports; B is out of T's reach
}

TEST_F(PhysicsTest, CollidersFollowRotationScaleAndParent) {
    GameObject& parent = scene.CreateObject("P");
    GameObject& a = scene.CreateObject("A", &parent);
    auto& box = a.AddComponent<BoxCollider2D>();
    box.isTrigger = true;
    box.size = {4.0f, 0.2f}; // a thin bar along x
    a.AddComponent<Recorder>().journal = &journal;
    Make("B", {0, 1.5f}, Shape::Circle);
    Step();
    EXPECT_EQ(Take(), Lines{});
    a.transform.SetLocalRotation(90.0f); // the bar now stands up through B
    Step();
    EXPECT_EQ(Take(), (Lines{"A.enter:B", "B.enter:A"}));
    parent.transform.SetPosition({5, 0}); // the parent carries the bar away
    Step();
    EXPECT_EQ(Take(), (Lines{"A.exit:B", "B.exit:A"}));
    parent.transform.SetPosition({0, 0});
    a.transform.SetLocalRotation(0.0f);
    a.transform.SetLocalScale({1.0f, 8.0f}); // 1.6 tall: top at 0.8, under B's bottom at 1.0
    Step();
    EXPECT_EQ(Take(), Lines{});
    a.transform.SetLocalScale({1.0f, 12.0f}); // 2.4 tall: top at 1.2
    Step();
    EXPECT_EQ(Take(), (Lines{"A.enter:B", "B.enter:A"}));
}

TEST_F(PhysicsTest, EachColliderPairReportsOnItsOwn) {
    GameObject& a = Make("A", {0, 0}, Shape::Box);
    AddShape(a, Shape::Circle, true); // a second collider on A, also touching B
    Make("B", {0.8f, 0}, Shape::Box);
    Step();
    EXPECT_EQ(Take(), (Lines{"A.enter:B", "B.enter:A", "A.enter:B", "B.enter:A"}));
}

TEST_F(PhysicsTest, ExitsBeforeEntersWithinOneStep) {
    Make("A", {0, 0}, Shape::Box);
    GameObject& b = Make("B", {0.9f, 0}, Shape::Circle);
    Make("C", {5, 0}, Shape::Box);
    Step();
    Take();
    b.transform.SetPosition({4.2f, 0}); // leaves A, reaches C in the same step
    Step();
    EXPECT_EQ(Take(), (Lines{"A.exit:B", "B.exit:A", "B.enter:C", "C.enter:B"}));
}

namespace {
enum class Leave { DisableCollider, DeactivateObject, DeactivateParent, DestroyObject, DestroyCollider };
}

class TriggerLeave : public PhysicsTest, public ::testing::WithParamInterface<Leave> {};

TEST_P(TriggerLeave, TouchingColliderThatGoesAwayReportsExitOnce) {
    Make("A", {0, 0}, Shape::Box);
    GameObject& b = Make("B", {0.5f, 0}, Shape::Circle);
    GameObject& parent = scene.CreateObject("P");
    b.SetParent(&parent);
    Step();
    ASSERT_EQ(Take(), (Lines{"A.enter:B", "B.enter:A"}));
    auto* col = b.GetComponent<Collider2D>();
    Lines expected{"A.exit:B"};
    switch (GetParam()) {
    case Leave::DisableCollider:
        col->SetEnabled(false);
        expected.push_back("B.exit:A"); // B's other components are still active
        break;
    case Leave::DeactivateObject: b.SetActive(false); break;
    case Leave::DeactivateParent: parent.SetActive(false); break;
    case Leave::DestroyObject: scene.Destroy(b); break;
    case Leave::DestroyCollider:
        scene.Destroy(*col);
        expected.push_back("B.exit:A");
        break;
    }
    scene.Tick(0.001f); // no fixed step: the exit still goes out before the frame frees anything
    EXPECT_EQ(Take(), expected);
    Step();
    Step();
    EXPECT_EQ(Take(), Lines{});
    EXPECT_EQ(world.PairCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ways, TriggerLeave,
                         ::testing::Values(Leave::DisableCollider, Leave::DeactivateObject, Leave::DeactivateParent,
                                           Leave::DestroyObject, Leave::DestroyCollider));

TEST_F(PhysicsTest, ReenabledColliderEntersAgain) {
    Make("A", {0, 0}, Shape::Box);
    GameObject& b = Make("B", {0.5f, 0}, Shape::Circle);
    Step();
    Take();
    b.SetActive(false);
    b.SetActive(true);
    Step();
    EXPECT_EQ(Take(), (Lines{"A.exit:B", "B.exit:A", "A.enter:B", "B.enter:A"}));
}

TEST_F(PhysicsTest, CallbackThatDestroysTheOtherObjectIsSafe) {
    GameObject& a = Make("A", {0, 0}, Shape::Box);
    Make("B", {0.5f, 0}, Shape::Circle);
    Make("C", {0.7f, 0}, Shape::Polygon); // touches A and B too
    a.GetComponent<Recorder>()->onEnter = [&](Collider2D& other) {
        if (other.Owner().Name() == "B") scene.Destroy(other.Owner());
    };
    Step();
    // B dies inside A's first report: it hears nothing, its unreported pair with C is dropped, A hears it leave
    EXPECT_EQ(Take(), (Lines{"A.enter:B", "A.enter:C", "C.enter:A", "A.exit:B"}));
    Step();
    EXPECT_EQ(Take(), (Lines{"A.stay:C", "C.stay:A"}));
}

TEST_F(PhysicsTest, CallbackThatDestroysObjectsDuringDeliveryReportsBalancedExits) {
    GameObject& a = Make("A", {0, 0}, Shape::Box);
    Make("B", {0.5f, 0}, Shape::Circle);
    Make("C", {0.7f, 0}, Shape::Polygon);
    bool killed = false;
    a.GetComponent<Recorder>()->onEnter = [&](Collider2D& other) {
        if (other.Owner().Name() == "B" && !killed) {
            killed = true;
            scene.Destroy(other.Owner());
            scene.Destroy(a); // and itself
        }
    };
    Step();
    const Lines got = Take();
    // both die inside A's first report: C never entered with them, so it hears nothing either
    EXPECT_EQ(got, (Lines{"A.enter:B"}));
    Step();
    EXPECT_EQ(Take(), Lines{});
    EXPECT_EQ(world.ColliderCount(), 1u);
}

TEST_F(PhysicsTest, CollidersMadeDuringDeliveryJoinAtTheNextStep) {
    GameObject& a = Make("A", {0, 0}, Shape::Box);
    Make("B", {0.5f, 0}, Shape::Circle);
    a.GetComponent<Recorder>()->onEnter = [&](Collider2D&) {
        if (!scene.Find("N")) scene.Awaken(Make("N", {0, 0}, Shape::Circle)); // enabled while locked
    };
    Step();
    EXPECT_EQ(Take(), (Lines{"A.enter:B", "B.enter:A"}));
    Step();
    EXPECT_EQ(Take(), (Lines{"A.enter:N", "N.enter:A", "B.enter:N", "N.enter:B", "A.stay:B", "B.stay:A"}));
}
