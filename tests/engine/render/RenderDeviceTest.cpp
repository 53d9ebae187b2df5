/*
 * Draws small scenes without a window and checks the resulting pixels, frame statistics, log
 * messages and saved pictures. Sprite tests add their sprites, call Frame() to tick, render and
 * read back, and then probe with At or AtWorld. Tests that submit screen geometry between the tick
 * and the render run those steps by hand. The last test swaps in a backend that records its calls,
 * to check when released textures are let go relative to drawing.
 */
#include "RenderFixture.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

namespace figura::engine::test {
namespace {

const std::array<uint8_t, 4> RED{255, 0, 0, 255};
const std::array<uint8_t, 4> GREEN{0, 255, 0, 255};
const std::array<uint8_t, 4> WHITE{255, 255, 255, 255};

// One pair of overlapping sprites. The first is red and the second green, so the colour at their
// shared centre tells which was drawn last.
struct SortCase {
    const char* name;
    SortKey first;  // submitted first
    SortKey second; // submitted second
    bool secondOnTop;
};

class RenderDeviceSorting : public ::testing::TestWithParam<SortCase> {};

TEST_P(RenderDeviceSorting, DrawsByLayerThenOrderThenSubmission) {
    const SortCase& c = GetParam();
    RenderScene rs;
    rs.AddSprite(SolidTexture(100, 100, RED), {0, 0}, c.first);
    rs.AddSprite(SolidTexture(100, 100, GREEN), {0, 0}, c.second);
    rs.Frame();
    const Rgba centre = rs.AtWorld({0, 0});
    EXPECT_TRUE(Near(centre, c.secondOnTop ? Rgba{0, 255, 0} : Rgba{255, 0, 0})) << c.name;
}

// The keys are chosen so that a wrong priority shows: order 50 on a lower layer still loses to
// order -5 on a higher one, and order 9 does not lift a background sprite. With equal keys the
// submission order decides.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderDeviceSorting,
    ::testing::Values(
        SortCase{"higher layer wins over higher order",
                 {{SortingLayer::FOREGROUND}, -5},
                 {{SortingLayer::DEFAULT}, 50},
                 false},
        SortCase{"background goes under default", {{SortingLayer::DEFAULT}, 0}, {{SortingLayer::BACKGROUND}, 9}, false},
        SortCase{
            "same layer, higher order on top", {{SortingLayer::CHARACTERS}, 3}, {{SortingLayer::CHARACTERS}, 2}, false},
        SortCase{"same layer, order 2 over 1", {{SortingLayer::CHARACTERS}, 1}, {{SortingLayer::CHARACTERS}, 2}, true},
        SortCase{
            "equal keys: later submission on top", {{SortingLayer::DEFAULT}, 0}, {{SortingLayer::DEFAULT}, 0}, true}));

TEST(RenderDevice, TintAndAlphaBlendOverWhatIsBelow) {
    RenderScene rs;
    rs.AddSprite(SolidTexture(200, 200, GREEN), {0, 0});
    // White texels take on the tint exactly, so this sprite is pure red before its alpha is
    // lowered.
    auto& top = rs.AddSprite(SolidTexture(100, 100, WHITE), {0, 0}, {}, {1.0f, 0.0f, 0.0f, 1.0f});
    top.SetAlpha(0.5f);
    EXPECT_FLOAT_EQ(top.Alpha(), 0.5f);
    rs.Frame();
    // red at half alpha over green, and plain green outside the small quad
    EXPECT_TRUE(Near(rs.AtWorld({0, 0}), {128, 127, 0}, 3));
    // This point is inside the 200-pixel sprite but outside the 100-pixel one.
    EXPECT_TRUE(Near(rs.AtWorld({0.8f, 0.8f}), {0, 255, 0}));
    // the clear colour outside both
    EXPECT_TRUE(Near(rs.AtWorld({2.0f, 2.0f}), {0, 0, 0}));
}

TEST(RenderDevice, RotatedSpritesKeepTintAndShape) {
    // rotated quads cannot be blitted: they take the triangle path and must look the same in the middle
    RenderScene rs;
    rs.AddSprite(SolidTexture(100, 100, GREEN), {0, 0});
    auto& top = rs.AddSprite(SolidTexture(100, 100, WHITE), {0, 0}, {}, {1.0f, 0.0f, 0.0f, 0.5f});
    // Turning a square one unit wide by 45 degrees gives a diamond reaching about 0.71 along each
    // axis. The point (0.45, 0.45) has |x| + |y| = 0.9 and so falls outside it.
    top.Owner().transform.SetLocalRotation(45.0f);
    rs.Frame();
    EXPECT_TRUE(Near(rs.AtWorld({0, 0}), {128, 127, 0}, 3));
    // a corner of the green square lies outside the diamond
    EXPECT_TRUE(Near(rs.AtWorld({0.45f, 0.45f}), {0, 255, 0}));
    // Here the diamond extends past the green square, whose edge is at 0.5, so half-alpha red
    // blends with the black clear colour.
    EXPECT_TRUE(Near(rs.AtWorld({0.6f, 0.0f}), {128, 0, 0}, 3));
}

TEST(RenderDevice, ScreenItemsDrawOverWorldInKeyOrder) {
    RenderScene rs;
    // The backdrop takes the UI layer with a high order to show that screen items still go over
    // world items, whatever the world key.
    rs.AddSprite(SolidTexture(540, 960, GREEN), {0, 0}, {{SortingLayer::UI}, 100});
    rs.scene.Tick(1.0f / 60.0f);
    auto quad = [](Color c) {
        return std::array<Vertex, 4>{Vertex{{10, 10}, c, {0, 0}}, Vertex{{50, 10}, c, {1, 0}},
                                     Vertex{{50, 50}, c, {1, 1}}, Vertex{{10, 50}, c, {0, 1}}};
    };
    const auto blue = quad({0, 0, 1, 1});
    const auto red = quad({1, 0, 0, 1});
    // blue submitted first but with the higher key: it goes on top
    ASSERT_TRUE(rs.device->SubmitScreen(nullptr, blue, Sprite::QUAD_INDICES, 2));
    // The last argument is the sort key: red with 1 goes under blue with 2 although it arrives
    // later.
    ASSERT_TRUE(rs.device->SubmitScreen(nullptr, red, Sprite::QUAD_INDICES, 1));
    rs.scene.Render();
    ASSERT_TRUE(rs.device->ReadFrame(rs.pixels, rs.size));
    EXPECT_TRUE(Near(rs.At(30, 30), {0, 0, 255}));
    EXPECT_TRUE(Near(rs.At(100, 100), {0, 255, 0}));
    EXPECT_EQ(rs.device->LastStats().screenItems, 2);
}

// Each bad submission returns false, logs one message and adds one to the rejected count. Empty
// geometry is a success that draws nothing.
TEST(RenderDevice, RejectsBadGeometryAndAcceptsNothing) {
    RenderScene rs;
    LogCapture log;
    const std::array<Vertex, 3> tri{Vertex{{0, 0}, {}, {}}, Vertex{{1, 0}, {}, {}}, Vertex{{0, 1}, {}, {}}};
    // Four indices do not make whole triangles, so this list fails on its length alone.
    const std::array<uint32_t, 4> four{0, 1, 2, 0};
    // Three vertices allow indices 0 to 2, so 3 is one past the end.
    const std::array<uint32_t, 3> outOfRange{0, 1, 3};
    const std::array<uint32_t, 3> ok{0, 1, 2};
    EXPECT_FALSE(rs.device->SubmitWorld(nullptr, tri, four, {}));
    EXPECT_FALSE(rs.device->SubmitWorld(nullptr, tri, outOfRange, {}));
    auto nan = tri;
    // One non-finite coordinate is enough to drop the whole item.
    nan[1].position.x = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(rs.device->SubmitScreen(nullptr, nan, ok));
    EXPECT_EQ(log.Count("geometry dropped"), 3u);
    EXPECT_TRUE(rs.device->SubmitWorld(nullptr, {}, {}, {}));
    EXPECT_TRUE(rs.device->SubmitWorld(nullptr, tri, ok, {}));
    rs.Frame();
    // Only the valid triangle counts: the empty submission was accepted but is no item. The
    // rejections happened before Frame() and still appear in that frame's statistics.
    EXPECT_EQ(rs.device->LastStats().worldItems, 1);
    EXPECT_EQ(rs.device->LastStats().rejected, 3);
}

TEST(RenderDevice, FlipSwapsTheImage) {
    // left half red, right half green
    std::vector<uint8_t> px(4 * 2 * 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = px.data() + (y * 4 + x) * 4;
            p[0] = x < 2 ? 255 : 0;
            p[1] = x < 2 ? 0 : 255;
            p[2] = 0;
            p[3] = 255;
        }
    auto tex = Texture::FromPixels(4, 2, px);
    tex->nearestFilter = true;
    RenderScene rs;
    auto& r = rs.AddSprite(tex, {0, 0});
    // At 2 pixels per unit each half is one unit wide, so x = -0.5 is the middle of the left half,
    // well away from the colour seam.
    r.sprite = Sprite::FromTexture(tex, {0.5f, 0.5f}, 2.0f); // 2 x 1 world units
    rs.Frame();
    EXPECT_TRUE(Near(rs.AtWorld({-0.5f, 0}), {255, 0, 0}));
    // The flip changes the renderer, not the texture, and takes effect in the next frame. The same
    // probe now sees the right half.
    r.flipX = true;
    rs.Frame();
    EXPECT_TRUE(Near(rs.AtWorld({-0.5f, 0}), {0, 255, 0}));
}

TEST(RenderDevice, ScreenshotIsReadableAndDeterministic) {
    const auto dir = std::filesystem::path(FIGURA_BINARY_DIR) / "test_output";
    std::filesystem::create_directories(dir);
    RenderScene rs(64, 96);
    rs.camera->backgroundColor = {0.2f, 0.4f, 0.6f, 1.0f};
    // The 0.7 alpha puts blended pixels into the picture, so the byte comparisons cover blending
    // too.
    rs.AddSprite(SolidTexture(100, 100, RED), {0.5f, 0.5f}, {}, {1, 1, 1, 0.7f});
    rs.Frame();
    const auto a = dir / "shot_a.png", b = dir / "shot_b.png";
    ASSERT_TRUE(rs.device->SaveScreenshot(a));
    ASSERT_TRUE(rs.device->SaveScreenshot(b));
    // Compares files as raw bytes, so a difference in the PNG encoding fails even if the pixels
    // agree.
    auto read = [](const std::filesystem::path& p) {
        std::ifstream f(p, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(f), {});
    };
    EXPECT_EQ(read(a), read(b));
    auto loaded = Texture::LoadFile(a);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->Width(), 64);
    ASSERT_EQ(loaded->Height(), 96);
    // the PNG holds the frame's pixels
    const auto px = loaded->Pixels();
    // Frame() left the read-back pixels in rs.pixels. Equality here means the PNG keeps row order,
    // channel order and alpha.
    EXPECT_TRUE(std::equal(px.begin(), px.end(), rs.pixels.begin(), rs.pixels.end()));
    // and the same scene drawn again in a fresh device gives the same bytes
    RenderScene again(64, 96);
    again.camera->backgroundColor = {0.2f, 0.4f, 0.6f, 1.0f};
    again.AddSprite(SolidTexture(100, 100, RED), {0.5f, 0.5f}, {}, {1, 1, 1, 0.7f});
    again.Frame();
    const auto c = dir / "shot_c.png";
    ASSERT_TRUE(again.device->SaveScreenshot(c));
    EXPECT_EQ(read(a), read(c));
}

// With no Frame() call there is nothing to save, and the device must report that through its
// return value and the log.
TEST(RenderDevice, ScreenshotBeforeAnyFrameFailsSoft) {
    RenderScene rs(8, 8);
    LogCapture log;
    EXPECT_FALSE(rs.device->SaveScreenshot(std::filesystem::path(FIGURA_BINARY_DIR) / "never.png"));
    EXPECT_TRUE(log.Contains("no frame has been drawn"));
}

// Draws headless and notes, in order, when the frame draws and when it gives back released uploads.
class RecordingBackend final : public IRenderBackend {
public:
    [[nodiscard]] std::string_view Name() const override { return "recording"; }
    [[nodiscard]] PixelSize OutputSize() const override { return inner.OutputSize(); }
    void Clear(Color color) override { inner.Clear(color); }
    bool DrawTriangles(const Texture* texture, std::span<const ScreenVertex> vertices,
                       std::span<const int> indices) override {
        // A texture that is null or whose id is no longer alive is noted as "draw-dead", so it
        // cannot pass for a normal draw.
        calls.push_back(texture && Texture::IsAlive(texture->Id()) ? "draw" : "draw-dead");
        return inner.DrawTriangles(texture, vertices, indices);
    }
    void Present() override { inner.Present(); }
    bool ReadPixels(std::vector<uint8_t>& rgba, PixelSize& size) override { return inner.ReadPixels(rgba, size); }
    void DropReleasedUploads() override {
        // A drop that arrives while the watched picture still has an owner is noted as
        // "drop-early", because its upload could not be given back yet.
        calls.push_back(oldPicture.expired() ? "drop" : "drop-early");
        inner.DropReleasedUploads();
    }

    HeadlessBackend inner;
    std::vector<std::string> calls;
    // Watches the picture without owning it; a shared_ptr here would keep it alive and spoil the
    // test.
    std::weak_ptr<const Texture> oldPicture;
};

TEST(RenderDevice, PicturesTheCacheReleasedGiveBackTheirUploadsBeforeTheNextFrameDraws) {
    struct Sheet {
        std::shared_ptr<const Texture> picture;
    };
    // a sheet released at once, while the last frame still holds its picture; a picture whose release is
    // asked for the next drawing, which the last frame's hold would keep if it ran any earlier
    for (const bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "asked before the drawing" : "released at once");
        // The test keeps its own pointer to the backend so that it can read the calls after each
        // frame.
        auto backend = std::make_shared<RecordingBackend>();
        RenderScene rs(backend);
        Assets& assets = rs.scene.AddSystem<Assets>();
        std::shared_ptr<const Texture> old = SolidTexture(64, 64, RED);
        backend->oldPicture = old;
        if (asked) assets.Put<Texture>("old", old);
        else assets.Put<Sheet>("old", std::make_shared<const Sheet>(Sheet{old}));
        SpriteRenderer& shown = rs.AddSprite(old, {0, 0});
        // This sprite stays when the old one goes, so the second frame still has something to draw
        // and the order of drop and draw can be seen.
        rs.AddSprite(SolidTexture(8, 8, GREEN), {2, 2});
        // Gives up the test's own reference. Otherwise the picture could not expire, whatever the
        // cache and the device did.
        old.reset();
        rs.Frame();
        shown.sprite = nullptr; // the level that showed it is gone
        assets.ReleaseUnused();
        if (asked) {
            assets.ReleaseLeftBehindBeforeDrawing();
        } else {
            assets.ReleaseLeftBehind();
            ASSERT_EQ(assets.Cached<Sheet>("old"), nullptr);
        }
        // The sprite and the test have let go, yet the picture must still be alive here, or the
        // next frame would have nothing to release.
        ASSERT_FALSE(backend->oldPicture.expired());
        // Forgets the first frame's calls, so the first entry below belongs to the second frame.
        backend->calls.clear();
        rs.Frame();
        EXPECT_TRUE(backend->oldPicture.expired());
        ASSERT_FALSE(backend->calls.empty());
        EXPECT_EQ(backend->calls.front(), "drop") << "the frame drew before the released upload went";
        EXPECT_EQ(std::count(backend->calls.begin(), backend->calls.end(), "drop"), 1);
        backend->calls.clear();
        rs.Frame();
        EXPECT_EQ(std::count(backend->calls.begin(), backend->calls.end(), "drop"), 0) << "nothing was released since";
    }
}

} // namespace
} // namespace figura::engine::test
