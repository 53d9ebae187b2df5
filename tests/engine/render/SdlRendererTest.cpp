/*
 * Checks that the headless backend's shortcuts for scaled, opaque and axis-aligned pictures do not
 * change what is shown. The first draw of a texture is the reference, and later draws on the same
 * backend, which may use kept copies, are compared with it byte by byte. Draw() makes a new
 * backend for each call, so its repeat count decides whether copies come into play. Other tests
 * hold one backend across frames to mix sizes or to replace the texture's pixels.
 */
#include "engine/render/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace figura::engine::test {
namespace {

// A screen rectangle in pixels with a tint; the position may be fractional or negative.
struct Quad {
    float x, y, w, h;
    uint8_t r, g, b, a;
};

// 64 x 64 texels, red across and green down; `alpha(x, y)` gives each texel's alpha
template <class Alpha> std::shared_ptr<Texture> Pattern(uint8_t blue, Alpha alpha, const char* name) {
    std::vector<uint8_t> px(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = px.data() + (y * 64 + x) * 4;
            // The largest value is 63 * 4 = 252, so both ramps fit a byte without wrapping, and
            // each texel has its own red and green pair.
            p[0] = static_cast<uint8_t>(x * 4);
            p[1] = static_cast<uint8_t>(y * 4);
            p[2] = blue;
            p[3] = static_cast<uint8_t>(alpha(x, y));
        }
    return Texture::FromPixels(64, 64, px, name); // smooth filtering: drawn scaled
}

// Diagonal stripes, 3 texels clear out of every 16, give the scaler many alpha edges where a small
// shift in sampling would show.
std::shared_ptr<Texture> Gradient() {
    return Pattern(
        90, [](int x, int y) { return (x + y) % 16 < 3 ? 0 : 255; }, "gradient");
}

// Draws the quads (each the texture's left half) `times` times over a grey clear and reads the result.
std::vector<uint8_t> Draw(const Texture& tex, const std::vector<Quad>& quads, int times) {
    // A new backend has no copies from earlier calls, so one round is a true first draw.
    HeadlessBackend backend(120, 80);
    std::vector<uint8_t> px;
    for (int n = 0; n < times; ++n) {
        backend.Clear({0.3f, 0.3f, 0.3f, 1.0f});
        for (const Quad& q : quads) {
            const std::array<ScreenVertex, 4> v{ScreenVertex{q.x, q.y, q.r, q.g, q.b, q.a, 0.0f, 0.0f},
                                                ScreenVertex{q.x + q.w, q.y, q.r, q.g, q.b, q.a, 0.5f, 0.0f},
                                                ScreenVertex{q.x + q.w, q.y + q.h, q.r, q.g, q.b, q.a, 0.5f, 1.0f},
                                                ScreenVertex{q.x, q.y + q.h, q.r, q.g, q.b, q.a, 0.0f, 1.0f}};
            const std::array<int, 6> idx{0, 1, 2, 0, 2, 3};
            EXPECT_TRUE(backend.DrawTriangles(&tex, v, idx));
        }
        // The read comes before Present, while the finished frame is still the current one. Each
        // round overwrites px, so only the last round is returned.
        PixelSize size;
        EXPECT_TRUE(backend.ReadPixels(px, size));
        backend.Present();
    }
    return px;
}

// Returns the largest difference in any single channel, alpha included. A size mismatch fails the
// test, and the loop then stops at the shorter buffer.
int WorstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    EXPECT_EQ(a.size(), b.size());
    int worst = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

TEST(SdlRenderer, ScaledCopiesDrawnAgainMatchTheFirstDraw) {
    // the first draw scales as it goes; later ones blit a copy scaled once, which must show the same picture:
    // shrunk, enlarged, at fractional positions and hanging over the edge
    auto tex = Gradient();
    ASSERT_TRUE(tex);
    // The source is 32 by 64 texels, the texture's left half. The first quad shrinks it, the
    // second widens it to 55.5 pixels, and the third starts left of the frame and runs past its
    // bottom at 80.
    const std::vector<Quad> plain{{3.6f, 2.4f, 20.7f, 41.2f, 255, 255, 255, 255},
                                  {30.2f, 10.9f, 55.5f, 60.0f, 255, 255, 255, 255},
                                  {-7.5f, 50.3f, 25.0f, 40.0f, 255, 255, 255, 255}};
    EXPECT_EQ(WorstDifference(Draw(*tex, plain, 1), Draw(*tex, plain, 3)), 0);
    // a tint or fade is baked into the kept copy: within the render tests' tolerance
    const std::vector<Quad> tinted{{3.6f, 2.4f, 20.7f, 41.2f, 255, 150, 150, 128},
                                   {90.1f, 40.0f, 40.0f, 50.0f, 255, 255, 255, 200}};
    // Baking the tint and then blending rounds at different points than doing both at once, so a
    // difference of 2 is allowed.
    EXPECT_LE(WorstDifference(Draw(*tex, tinted, 1), Draw(*tex, tinted, 3)), 2);
}

TEST(SdlRenderer, ScaledCopiesWithOpaqueAndClearPatchesMatchTheFirstDraw) {
    // kept copies draw their opaque parts without blending and skip their clear parts: the same picture
    auto tex = Pattern(
        200, [](int x, int y) { return y >= 48 || (x >= 24 && x < 40) ? 0
                                       : x < 24                       ? 255
                                                                      : 90 + x; }, "patches");
    ASSERT_TRUE(tex);
    // Draw() samples columns 0 to 31, so each quad shows an opaque strip from columns 0 to 23, a
    // clear strip after it and a clear bottom quarter from row 48 down.
    const std::vector<Quad> quads{{2.2f, 1.5f, 115.0f, 76.0f, 255, 255, 255, 255},
                                  {60.5f, 30.1f, 40.0f, 30.0f, 255, 255, 255, 255},
                                  {5.0f, 40.0f, 70.0f, 39.0f, 255, 255, 255, 255}};
    EXPECT_EQ(WorstDifference(Draw(*tex, quads, 1), Draw(*tex, quads, 3)), 0);
}

TEST(SdlRenderer, AnOpaquePictureOverTheWholeFrameStandsInForTheClear) {
    // a backdrop over the whole frame leaves nothing of the clear; a smaller one the next frame does
    std::vector<uint8_t> px(32 * 32 * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = static_cast<uint8_t>(i / 4 % 32 * 8);
        px[i + 1] = 90;
        px[i + 2] = 200;
        px[i + 3] = 255;
    }
    auto tex = Texture::FromPixels(32, 32, px, "backdrop");
    ASSERT_TRUE(tex);
    // One backend serves every frame in this test, so copies and any decision about the clear
    // carry over from one frame to the next.
    HeadlessBackend backend(40, 30);
    // Draws the backdrop from (-3.5, -2) to (w, h) over a red clear. With 45 and 33 it covers the
    // whole 40 by 30 frame; with w = 20 the right half stays uncovered.
    auto frame = [&](float w, float h) {
        const std::array<ScreenVertex, 4> v{
            ScreenVertex{-3.5f, -2.0f, 255, 255, 255, 255, 0, 0}, ScreenVertex{w, -2.0f, 255, 255, 255, 255, 1, 0},
            ScreenVertex{w, h, 255, 255, 255, 255, 1, 1}, ScreenVertex{-3.5f, h, 255, 255, 255, 255, 0, 1}};
        const std::array<int, 6> idx{0, 1, 2, 0, 2, 3};
        backend.Clear({1.0f, 0.0f, 0.0f, 1.0f});
        EXPECT_TRUE(backend.DrawTriangles(tex.get(), v, idx));
        std::vector<uint8_t> out;
        PixelSize size;
        EXPECT_TRUE(backend.ReadPixels(out, size));
        backend.Present();
        return out;
    };
    const auto first = frame(45.0f, 33.0f);
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(WorstDifference(first, frame(45.0f, 33.0f)), 0) << n;
        // both sizes drawn from kept copies after the first rounds
        const auto smaller = frame(20.0f, 33.0f);
        // Column 35, row 10, lies to the right of the smaller backdrop's edge at 20. It must be
        // the red clear, not leftovers from the full-frame backdrop drawn just before.
        const uint8_t* right = smaller.data() + (10 * 40 + 35) * 4;
        EXPECT_EQ((std::array<int, 4>{right[0], right[1], right[2], right[3]}), (std::array<int, 4>{255, 0, 0, 255}))
            << n;
    }
}

// Three frames use the gradient before its pixels are replaced in the same texture object, so a
// copy kept from the old pixels would show up from frame 3 on.
TEST(SdlRenderer, ScaledCopiesFollowNewPixels) {
    auto tex = Gradient();
    ASSERT_TRUE(tex);
    HeadlessBackend backend(40, 40);
    const std::array<ScreenVertex, 4> v{
        ScreenVertex{0, 0, 255, 255, 255, 255, 0, 0}, ScreenVertex{30, 0, 255, 255, 255, 255, 1, 0},
        ScreenVertex{30, 30, 255, 255, 255, 255, 1, 1}, ScreenVertex{0, 30, 255, 255, 255, 255, 0, 1}};
    const std::array<int, 6> idx{0, 1, 2, 0, 2, 3};
    std::vector<uint8_t> px;
    PixelSize size;
    for (int f = 0; f < 6; ++f) {
        if (f == 3) {
            // Every byte is 255, alpha included, so the new picture is opaque white.
            ASSERT_TRUE(tex->SetPixels(std::vector<uint8_t>(64 * 64 * 4, 255)));
        }
        backend.Clear({0, 0, 0, 1});
        ASSERT_TRUE(backend.DrawTriangles(tex.get(), v, idx));
        ASSERT_TRUE(backend.ReadPixels(px, size));
        backend.Present();
        const uint8_t* centre = px.data() + (15 * 40 + 15) * 4;
        if (f >= 3) {
            EXPECT_EQ(centre[0] + centre[1] + centre[2], 3 * 255) << f;
        } else {
            // Blue is 90 throughout the gradient, so over a black clear the three channels cannot
            // add up to 765.
            EXPECT_LT(centre[0] + centre[1] + centre[2], 3 * 255) << f;
        }
    }
}

TEST(SdlRenderer, AxisAlignedQuadsInAnyCornerOrderDrawAsTheSpriteOrderDoes) {
    // a skeleton part emits its corners 0 1 2 2 3 0; meshes may start at any corner or wind the other way
    auto tex = Gradient();
    ASSERT_TRUE(tex);
    const std::array<ScreenVertex, 4> v{ScreenVertex{10.3f, 6.7f, 255, 255, 255, 255, 0.0f, 0.0f},
                                        ScreenVertex{81.6f, 6.7f, 255, 255, 255, 255, 1.0f, 0.0f},
                                        ScreenVertex{81.6f, 70.2f, 255, 255, 255, 255, 1.0f, 1.0f},
                                        ScreenVertex{10.3f, 70.2f, 255, 255, 255, 255, 0.0f, 1.0f}};
    // Each order gets its own backend, so it is a first draw and cannot borrow a copy made for
    // another order.
    auto draw = [&](const std::array<int, 6>& idx) {
        HeadlessBackend backend(96, 80);
        backend.Clear({0.3f, 0.3f, 0.3f, 1.0f});
        EXPECT_TRUE(backend.DrawTriangles(tex.get(), v, idx));
        std::vector<uint8_t> px;
        PixelSize size;
        EXPECT_TRUE(backend.ReadPixels(px, size));
        return px;
    };
    const auto sprite = draw({0, 1, 2, 0, 2, 3});
    // In turn: the second triangle starting at another corner, the quad split along the other
    // diagonal, the opposite winding, and both triangles rotated. The covered rectangle and its
    // texture mapping stay the same, so the pixels must match exactly.
    const std::array<std::array<int, 6>, 4> orders{
        {{0, 1, 2, 2, 3, 0}, {1, 2, 3, 3, 0, 1}, {0, 3, 2, 2, 1, 0}, {2, 0, 1, 3, 0, 2}}};
    for (const auto& order : orders) EXPECT_EQ(WorstDifference(sprite, draw(order)), 0) << order[0] << order[1];
}

} // namespace
} // namespace figura::engine::test
