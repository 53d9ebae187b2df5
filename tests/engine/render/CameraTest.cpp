/*
 * Checks that the camera maps world points to pixels and back, then that a drawn sprite lands on
 * the pixel the conversion names. The conversion test runs once for each AspectCase, so nothing in
 * it may assume a frame shape. A second test covers how the main camera is picked from tags and
 * from awake and active state.
 */
#include "RenderFixture.h"

namespace figura::engine::test {
namespace {

struct AspectCase {
    int width;
    int height;
};

class CameraConversion : public ::testing::TestWithParam<AspectCase> {};

TEST_P(CameraConversion, ScreenAndWorldRoundTrip) {
    const auto [w, h] = GetParam();
    RenderScene rs(w, h);
    rs.camera->orthographicSize = 4.0f;
    rs.camera->Owner().transform.SetPosition({1.5f, -2.0f});
    // Screen y grows downward while world y grows upward. At 540x960 the view is 4 units up and
    // 2.25 across from the centre, so pixel (0, 0) is world (-0.75, 2).
    const PixelSize screen = rs.camera->ScreenSize();
    ASSERT_EQ(screen, (PixelSize{w, h}));
    EXPECT_FLOAT_EQ(rs.camera->Aspect(), static_cast<float>(w) / static_cast<float>(h));

    // the camera's position is the screen centre; the top edge is orthographicSize above it
    const Vec2 centre = rs.camera->WorldToScreenPoint({1.5f, -2.0f});
    EXPECT_NEAR(centre.x, w / 2.0f, 1e-3f);
    EXPECT_NEAR(centre.y, h / 2.0f, 1e-3f);
    EXPECT_NEAR(rs.camera->WorldToScreenPoint({1.5f, 2.0f}).y, 0.0f, 1e-3f);
    const Vec2 topLeft = rs.camera->ScreenToWorldPoint({0.0f, 0.0f});
    EXPECT_NEAR(topLeft.x, 1.5f - 4.0f * w / h, 1e-4f);
    EXPECT_NEAR(topLeft.y, 2.0f, 1e-4f);

    // The middle point has y = 700.25, below the 600-pixel frame, so the conversions must not
    // clamp to the screen.
    for (Vec2 p : {Vec2{0, 0}, Vec2{13.5f, 700.25f}, Vec2{static_cast<float>(w), static_cast<float>(h)}}) {
        const Vec2 back = rs.camera->WorldToScreenPoint(rs.camera->ScreenToWorldPoint(p));
        EXPECT_NEAR(back.x, p.x, 1e-3f);
        EXPECT_NEAR(back.y, p.y, 1e-3f);
    }

    // a sprite drawn at a world point shows at the converted pixel
    rs.AddSprite(SolidTexture(20, 20, {255, 0, 0, 255}), {3.0f, -1.0f});
    rs.Frame();
    EXPECT_TRUE(Near(rs.AtWorld({3.0f, -1.0f}), {255, 0, 0}));
    EXPECT_TRUE(Near(rs.AtWorld({3.3f, -1.0f}), {0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Aspects, CameraConversion, ::testing::Values(AspectCase{540, 960}, AspectCase{800, 600}));

TEST(Camera, MainPrefersTheTaggedCamera) {
    Scene scene;
    GameObject& a = scene.CreateObject("a");
    Camera& first = a.AddComponent<Camera>();
    GameObject& b = scene.CreateObject("b");
    Camera& tagged = b.AddComponent<Camera>();
    b.SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(scene), nullptr); // not awake yet
    scene.Awaken(a);
    scene.Awaken(b);
    EXPECT_EQ(Camera::Main(scene), &tagged);
    // With the tagged camera inactive, the untagged one takes over.
    b.SetActive(false);
    EXPECT_EQ(Camera::Main(scene), &first);
}

} // namespace
} // namespace figura::engine::test
