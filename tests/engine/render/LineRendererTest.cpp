/*
 * Draws a bent line in a headless scene and probes pixels on and off it.
 */
#include "engine/render/LineRenderer.h"

#include "RenderFixture.h"

namespace figura::engine::test {
namespace {

TEST(LineRenderer, DrawsABandThroughItsPointsAndReportsThemInWorldSpace) {
    RenderScene rs;
    GameObject& o = rs.scene.CreateObject("line");
    o.transform.SetPosition({1.0f, 0.0f});
    auto& line = o.AddComponent<LineRenderer>();
    line.positions = {{-2, 0}, {0, 0}, {0, 2}};
    line.width = 0.2f;
    line.color = {1, 0, 0, 1};
    EXPECT_EQ(line.WorldPoints(), line.positions);
    line.useWorldSpace = false;
    // The object sits at (1, 0), so the last point (0, 2) becomes (1, 2). The black probe at (0,
    // 1) lies where the second segment would run without that shift.
    EXPECT_EQ(line.WorldPoints()[2], (Vec2{1, 2}));
    rs.scene.Awaken(o);
    rs.Frame();
    EXPECT_TRUE(Near(rs.AtWorld({0.0f, 0.02f}), {255, 0, 0})); // first segment, moved with the object
    EXPECT_TRUE(Near(rs.AtWorld({1.02f, 1.0f}), {255, 0, 0})); // second segment
    EXPECT_TRUE(Near(rs.AtWorld({0.0f, 1.0f}), {0, 0, 0}));
}

} // namespace
} // namespace figura::engine::test
