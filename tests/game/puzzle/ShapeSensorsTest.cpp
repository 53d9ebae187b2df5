// The contact sensors on a small two-character level, driven by pointer drags: over the silhouette, touching
// another character, the outline counter and the collision marks after a rejection.
#include "engine/physics/Collider2D.h"
#include "game/puzzle/AreaSubCheck.h"
#include "game/puzzle/EdgeColliderManagerShape.h"
#include "game/puzzle/ShapeCollPointManager.h"
#include "tests/game/puzzle/PuzzleTestScene.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace figura::test {
namespace {

using namespace engine;

// silhouette centred at (1.2, 2.5), 2.4 x 2.0, its outline a trigger on the same rectangle; the boy (home
// (-1.5, -3)) has one sensor of radius 0.3 at his root, the girl (home (2.5, -3)) one of 0.5 at hers and one
// of 0.3 above it; her body is 0.6 wide
constexpr Vec2 SENSOR_BOY_HOME{-1.5f, -3.0f};
constexpr Vec2 SENSOR_GIRL_HOME{2.5f, -3.0f};
constexpr Vec2 SHAPE_CENTRE{1.2f, 2.5f};
constexpr Vec2 LEFT_OF_SHAPE{-0.8f, 2.5f};

struct SensorLevel : PuzzleLevelTest {
    void SetUp() override { Start("Levels/Sensors", 5); }
    CharController& boy() { return s.Char("BaseChar"); }
    CharController& girl() { return s.Char("BaseChar_Girl"); }
    GameObject& At(std::string_view path) {
        GameObject* o = level->Owner().FindPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    AreaSubCheck& BoySensor() { return *At("BaseChar/Sensor").GetComponent<AreaSubCheck>(); }
    EdgeColliderManagerShape& Outline() { return *At("Shape/Edge").GetComponent<EdgeColliderManagerShape>(); }

    Vec2 pointer;
    /// Pointer held down from `from`, then straight moves through `points` (0.05 units a frame, a short rest
    /// at each); no release.
    void Press(Vec2 from) {
        pointer = from;
        s.Down(from);
        s.Frames(1);
    }
    void MoveThrough(std::initializer_list<Vec2> points) {
        for (Vec2 to : points) {
            const int steps = std::max(1, static_cast<int>(Distance(pointer, to) / 0.05f));
            for (int i = 1; i <= steps; ++i) {
                s.Move(Lerp(pointer, to, static_cast<float>(i) / static_cast<float>(steps)));
                s.Frames(1);
            }
            pointer = to;
            s.Seconds(0.1f);
        }
    }
    /// The girl in a wrong pose released alone on the silhouette's centre: she stays there, listed.
    void GirlRestsOnTheSilhouette() {
        Press(SENSOR_GIRL_HOME);
        MoveThrough({{2.5f, 0.0f}, SHAPE_CENTRE});
        s.Up(SHAPE_CENTRE);
        s.Seconds(0.1f);
        ASSERT_EQ(level->currentWrongAnswer, 0);
        ExpectNear(girl().GetTransform().Position(), SHAPE_CENTRE);
        ASSERT_EQ(s.Shape().objectInsideShapeWithoutEdgeTouchHolder.size(), 1u);
    }
};

TEST_F(SensorLevel, ACharacterCountsAsOverTheSilhouetteOnlyOutsideAChangeZone) {
    for (const bool zone : {false, true}) {
        SCOPED_TRACE(zone ? "change zone over the silhouette" : "no change zone");
        At("Zone").SetActive(zone);
        Press(SENSOR_BOY_HOME);
        MoveThrough({LEFT_OF_SHAPE, SHAPE_CENTRE});
        EXPECT_EQ(boy().isAroundShapeHolder, !zone);
        EXPECT_EQ(BoySensor().isTargetShapeInside, !zone);
        // carried off again
        MoveThrough({LEFT_OF_SHAPE});
        EXPECT_FALSE(boy().isAroundShapeHolder);
        MoveThrough({SENSOR_BOY_HOME});
        s.Up(SENSOR_BOY_HOME);
        s.Seconds(0.3f);
    }
}

TEST_F(SensorLevel, TouchingAnotherCharacterOnTheSilhouetteLastsUntilItsSensorIsLeft) {
    GirlRestsOnTheSilhouette();
    EXPECT_FALSE(girl().isHittingOtherChar);
    Press(SENSOR_BOY_HOME);
    MoveThrough({LEFT_OF_SHAPE, {0.7f, 2.5f}}); // on her sensor and her body
    EXPECT_TRUE(boy().isHittingOtherChar);
    EXPECT_TRUE(BoySensor().isHittingOtherCharSec);
    MoveThrough({{0.5f, 2.5f}}); // off her body (the characters' layer), still on her sensor
    EXPECT_TRUE(boy().isHittingOtherChar);
    MoveThrough({{0.35f, 2.5f}}); // off her sensor
    EXPECT_FALSE(boy().isHittingOtherChar);
    EXPECT_FALSE(BoySensor().isHittingOtherCharSec);
    EXPECT_TRUE(boy().isAroundShapeHolder);
}

TEST_F(SensorLevel, TheOutlineCountsTheSensorsOnIt) {
    Press(SENSOR_BOY_HOME);
    MoveThrough({LEFT_OF_SHAPE});
    EXPECT_EQ(Outline().collisionCount, 0);
    MoveThrough({{0.0f, 2.5f}});
    EXPECT_EQ(Outline().collisionCount, 1);
    EXPECT_TRUE(Outline().IsColliding());
    // a sensor switched off on the outline leaves it; switched on again there, it is counted again
    Collider2D& sensor = *At("BaseChar/Sensor").GetComponent<Collider2D>();
    sensor.SetEnabled(false);
    s.Seconds(0.1f);
    EXPECT_EQ(Outline().collisionCount, 0);
    sensor.SetEnabled(true);
    s.Seconds(0.1f);
    EXPECT_EQ(Outline().collisionCount, 1);
    MoveThrough({{0.6f, 2.5f}});
    EXPECT_EQ(Outline().collisionCount, 0);
    EXPECT_FALSE(Outline().IsColliding());
}

TEST_F(SensorLevel, ARejectionMarksWhereTheSensorsTouchedWithAsManyMarksAsThePoolHolds) {
    GirlRestsOnTheSilhouette();
    Press(SENSOR_BOY_HOME);
    MoveThrough({{-0.8f, 2.0f}, {0.5f, 2.0f}}); // beside her, touching nobody
    const auto& marks = *At("Shape/Marks").GetComponent<ShapeCollPointManager>();
    ASSERT_EQ(marks.areaSubChecks.size(), 3u) << "her two sensors and his";
    s.Up({0.5f, 2.0f});
    s.Frames(2);
    ASSERT_EQ(level->currentWrongAnswer, 1) << "two inside, a wrong pose: rejected";
    std::vector<Vec2> sensors;
    for (const auto& ref : marks.areaSubChecks) sensors.push_back(ref.Get()->GetTransform().Position());
    int shown = 0;
    for (const char* name : {"Shape/Marks/Mark1", "Shape/Marks/Mark2"}) {
        const GameObject& mark = At(name);
        if (!mark.ActiveSelf()) continue;
        ++shown;
        const Vec2 at = mark.transform.Position();
        bool nearASensor = false;
        for (Vec2 p : sensors) nearASensor |= std::abs(at.x - p.x) <= 0.1f && std::abs(at.y - p.y) <= 0.1f;
        EXPECT_TRUE(nearASensor) << name;
        EXPECT_GE(mark.transform.Rotation(), 0.0f);
        EXPECT_LT(mark.transform.Rotation(), 360.0f);
        EXPECT_GE(mark.transform.LocalScale().x, 0.95f);
        EXPECT_LE(mark.transform.LocalScale().y, 1.1f);
    }
    EXPECT_EQ(shown, 2);
    s.Seconds(0.55f);
    EXPECT_FALSE(At("Shape/Marks/Mark1").ActiveSelf());
    EXPECT_FALSE(At("Shape/Marks/Mark2").ActiveSelf());
    EXPECT_FALSE(marks.hasSpawned);
}

} // namespace
} // namespace figura::test
