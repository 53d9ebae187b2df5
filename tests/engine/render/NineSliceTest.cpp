/*
 * Builds nine-slice geometry on the CPU, checks vertex and index counts, then draws it as a screen
 * item and probes pixels. A region with no borders must fall back to a single quad.
 */
#include "engine/render/NineSlice.h"

#include "RenderFixture.h"

namespace figura::engine::test {
namespace {

TEST(NineSlice, CornersKeepTheirSizeAndTheCentreStretches) {
    // 12x12: a 4 px red frame around a green centre
    std::vector<uint8_t> px(12 * 12 * 4);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool frame = x < 4 || y < 4 || x >= 8 || y >= 8;
            uint8_t* p = px.data() + (y * 12 + x) * 4;
            p[0] = frame ? 255 : 0;
            p[1] = frame ? 0 : 255;
            p[2] = 0;
            p[3] = 255;
        }
    auto tex = Texture::FromPixels(12, 12, px);
    tex->nearestFilter = true;
    TextureRegion region{tex, {0, 0, 12, 12}, {0.5f, 0.5f}, {4, 4, 4, 4}};
    std::vector<Vertex> verts;
    std::vector<uint32_t> idx;
    AppendNineSlice(region, {20, 30, 100, 60}, {1, 1, 1, 1}, 1.0f, verts, idx);
    // A 4 by 4 grid of vertices makes nine quads of six indices each, hence 16 and 54.
    EXPECT_EQ(verts.size(), 16u);
    EXPECT_EQ(idx.size(), 54u);

    // Frame() leaves no gap between Tick and Render for submitting geometry, so its steps are
    // written out here.
    RenderScene rs(200, 200);
    rs.scene.Tick(1.0f / 60.0f);
    ASSERT_TRUE(rs.device->SubmitScreen(tex, verts, idx));
    rs.scene.Render();
    ASSERT_TRUE(rs.device->ReadFrame(rs.pixels, rs.size));
    struct Probe {
        int x, y;
        Rgba want;
    };
    // The target spans x 20 to 120 and y 30 to 90 with a 4-pixel border. Plain stretching would
    // widen the left border to about 33 pixels and turn (25, 60) red.
    for (const Probe& p : {Probe{22, 32, {255, 0, 0}}, Probe{70, 60, {0, 255, 0}}, Probe{70, 32, {255, 0, 0}},
                           Probe{117, 87, {255, 0, 0}}, Probe{22, 60, {255, 0, 0}}, Probe{25, 60, {0, 255, 0}},
                           Probe{10, 10, {0, 0, 0}}})
        EXPECT_TRUE(Near(rs.At(p.x, p.y), p.want)) << p.x << "," << p.y;
}

TEST(NineSlice, PlainRegionIsOneQuad) {
    auto tex = SolidTexture(8, 8, {1, 2, 3, 255});
    std::vector<Vertex> verts(3); // indices must follow what is already there
    std::vector<uint32_t> idx;
    AppendNineSlice({tex, {0, 0, 8, 8}, {}, {}}, {0, 0, 10, 10}, {}, 1.0f, verts, idx);
    EXPECT_EQ(verts.size(), 7u);
    ASSERT_EQ(idx.size(), 6u);
    EXPECT_EQ(*std::min_element(idx.begin(), idx.end()), 3u);
}

} // namespace
} // namespace figura::engine::test
