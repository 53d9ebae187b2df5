/*
 * Holds the span filler to SDL's software renderer by drawing the same quads with both and
 * comparing the pixels. Textured quads come from RandomQuad and go through SdlReference and
 * DrawOurs, each starting from a freshly filled target, so no quad sees another's pixels. Rotated
 * sampling may differ by a texel or two within set limits, while coverage, 1:1 copies, plain
 * triangles and wide rows must match exactly. The Canvas tests let both sides draw into one
 * surface, so SDL's result has to be saved and the destination restored before our own call.
 */
#include "engine/render/SpanFiller.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace figura::engine::test {
namespace {

constexpr int SIZE = 96; // target edge, pixels
constexpr int TEX = 64;  // texture edge, texels
// Blue is 0x70 here but 200 in IdTexture, and both are opaque, so an untinted id pixel can't equal
// the background. The tests read coverage from that difference.
constexpr uint32_t BACKGROUND = 0xFF305070u;

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};

// SDL's own software triangles, the reference our filler is held to.
class SdlReference {
public:
    SdlReference() {
        surface.reset(SDL_CreateRGBSurfaceWithFormat(0, SIZE, SIZE, 32, SDL_PIXELFORMAT_ARGB8888));
        if (surface) renderer.reset(SDL_CreateSoftwareRenderer(surface.get()));
    }
    bool Ok() const { return renderer != nullptr; }
    // Expects TEX * TEX texels as R, G, B, A bytes and packs them into the ARGB words SDL's
    // texture takes: bytes 10, 20, 30, 255 become 0xFF0A141E. It has to run before Draw, which
    // uses the texture left here.
    void Upload(const std::vector<uint8_t>& rgba) {
        std::vector<uint32_t> argb(rgba.size() / 4);
        for (size_t i = 0; i < argb.size(); ++i) {
            const uint8_t* p = &rgba[i * 4];
            argb[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
        texture.reset(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, TEX, TEX));
        // The last argument is a row's length in bytes, hence four per texel.
        SDL_UpdateTexture(texture.get(), nullptr, argb.data(), TEX * 4);
        SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    }
    // Clears the surface itself rather than the renderer, then returns a copy of the pixels, so
    // the result outlives the next call.
    std::vector<uint32_t> Draw(const ScreenVertex (&q)[4]) {
        SDL_FillRect(surface.get(), nullptr, BACKGROUND);
        SDL_Vertex v[4];
        for (int i = 0; i < 4; ++i) v[i] = {{q[i].x, q[i].y}, {q[i].r, q[i].g, q[i].b, q[i].a}, {q[i].u, q[i].v}};
        // The triangles share the edge from corner 0 to corner 2 and go in the same corner order
        // as in DrawOurs. Pixels on that diagonal then belong to the same triangle on both sides.
        const int idx[6] = {0, 1, 2, 2, 3, 0};
        EXPECT_EQ(SDL_RenderGeometry(renderer.get(), texture.get(), v, 4, idx, 6), 0) << SDL_GetError();
        // SDL may queue draw commands, so the surface can't be read until they are flushed.
        SDL_RenderFlush(renderer.get());
        const auto* px = static_cast<const uint32_t*>(surface->pixels);
        // Reading the rows as one run works because 32-bit rows of this width carry no padding.
        return {px, px + SIZE * SIZE};
    }

private:
    // Members are destroyed in reverse order: the texture before the renderer that made it, and
    // the renderer before the surface it draws on. Reordering them would free the owners first.
    std::unique_ptr<SDL_Surface, SurfaceDeleter> surface;
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer;
    std::unique_ptr<SDL_Texture, TextureDeleter> texture;
};

// Our side of SdlReference::Draw: same background, same two triangles, but a new buffer each call.
// The second field of SpanTarget is the row length in pixels, not bytes.
std::vector<uint32_t> DrawOurs(const std::vector<uint8_t>& rgba, const ScreenVertex (&q)[4]) {
    std::vector<uint32_t> px(SIZE * SIZE, BACKGROUND);
    const SpanTarget target{px.data(), SIZE, SIZE, SIZE};
    EXPECT_TRUE(FillTriangle(target, rgba.data(), TEX, TEX, q[0], q[1], q[2]));
    EXPECT_TRUE(FillTriangle(target, rgba.data(), TEX, TEX, q[2], q[3], q[0]));
    return px;
}

// A rigid rotated, evenly scaled sprite quad over a texel rectangle, as a skeleton part is drawn.
void RandomQuad(std::mt19937& rng, ScreenVertex (&q)[4], bool tinted) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // The scale is texels per pixel, from 0.6 (enlarged) to 1.5 (shrunk); the drawn size stays w
    // by h, 6 to 46 pixels a side.
    const float w = 6 + unit(rng) * 40, h = 6 + unit(rng) * 40, scale = 0.6f + unit(rng) * 0.9f;
    // Centres fall up to 10 pixels outside the target, so some quads are cut by its edges.
    const float angle = unit(rng) * 6.2832f, cx = -10 + unit(rng) * (SIZE + 20), cy = -10 + unit(rng) * (SIZE + 20);
    // Capping at TEX - 1 keeps the texel rectangle inside the picture: 46 pixels at scale 1.5
    // would need 69 texels and gets 63, leaving u0 between 0 and 1.
    const float tw = std::min(w * scale, TEX - 1.0f), th = std::min(h * scale, TEX - 1.0f);
    const float u0 = unit(rng) * (TEX - tw), v0 = unit(rng) * (TEX - th);
    const float lx[4] = {-w / 2, w / 2, w / 2, -w / 2}, ly[4] = {-h / 2, -h / 2, h / 2, h / 2};
    // Corners run top left, top right, bottom right, bottom left, in step with lx and ly. Corners
    // 0 and 2 are therefore the diagonal both triangles share.
    const float us[4] = {u0, u0 + tw, u0 + tw, u0}, vs[4] = {v0, v0, v0 + th, v0 + th};
    const float c = std::cos(angle), s = std::sin(angle);
    std::uniform_int_distribution<int> byte(60, 255);
    const auto r = static_cast<uint8_t>(tinted ? byte(rng) : 255), g = static_cast<uint8_t>(tinted ? byte(rng) : 255),
               b = static_cast<uint8_t>(tinted ? byte(rng) : 255);
    // tints that keep full alpha are common (outlines), and take their own path
    const int alpha = byte(rng);
    // A drawn alpha of 159 is kept, while 160 and up becomes 255, so roughly half of the tinted
    // quads stay fully opaque.
    const auto a = static_cast<uint8_t>(tinted && alpha < 160 ? alpha : 255);
    for (int i = 0; i < 4; ++i)
        q[i] = {cx + c * lx[i] - s * ly[i], cy + s * lx[i] + c * ly[i], r, g, b, a, us[i] / TEX, vs[i] / TEX};
}

// Each texel names itself: red is its column, green its row.
std::vector<uint8_t> IdTexture() {
    // TEX is 64, so a column or row number fits a byte unchanged. Full alpha keeps blending from
    // altering it on the way to the target.
    std::vector<uint8_t> px(TEX * TEX * 4);
    for (int y = 0; y < TEX; ++y)
        for (int x = 0; x < TEX; ++x) {
            uint8_t* p = &px[(y * TEX + x) * 4];
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 200;
            p[3] = 255;
        }
    return px;
}

// Art-like texels: smooth colours, holes and soft edges.
std::vector<uint8_t> ArtTexture() {
    std::vector<uint8_t> px(TEX * TEX * 4);
    for (int y = 0; y < TEX; ++y)
        for (int x = 0; x < TEX; ++x) {
            uint8_t* p = &px[(y * TEX + x) * 4];
            // Red climbs to 252 and green falls to 66 without wrapping; blue below keeps the low
            // byte of x * y, so it does wrap and jumps between neighbours.
            p[0] = static_cast<uint8_t>(x * 4);
            p[1] = static_cast<uint8_t>(255 - y * 3);
            p[2] = static_cast<uint8_t>((x * y) & 0xFF);
            // Squared distance from the middle, so no root is needed. Texel (32, 32) gives 0 and
            // is clear, (47, 32) gives 225 and gets alpha 140, and (0, 0) gives 2048, lies on a
            // ninth diagonal and gets 60.
            const int ring = (x - 32) * (x - 32) + (y - 32) * (y - 32);
            p[3] = static_cast<uint8_t>(ring < 200 ? 0 : ring < 260 ? 140 : (x + y) % 9 == 0 ? 60 : 255);
        }
    return px;
}

// Works out what SDL should produce for texel t (RGBA bytes) tinted by c over the ARGB pixel d.
// The tint is applied first, then each half of the blend is rounded down on its own. Source 200 at
// alpha 140 over 112 gives 109 + 50 = 159; one division of the sum would give 160 and break the
// bit-exact comparison.
uint32_t Blend(const uint8_t* t, const ScreenVertex& c, uint32_t d) {
    const uint32_t r = t[0] * c.r / 255u, g = t[1] * c.g / 255u, b = t[2] * c.b / 255u, a = t[3] * c.a / 255u;
    auto mix = [&](uint32_t s, uint32_t dst) { return s * a / 255u + dst * (255u - a) / 255u; };
    return (a + (d >> 24) * (255u - a) / 255u) << 24 | mix(r, d >> 16 & 0xFFu) << 16 | mix(g, d >> 8 & 0xFFu) << 8 |
           mix(b, d & 0xFFu);
}

// SDL's texel stepping is not reproduced exactly: ours takes its texel or the next one over, and on a few
// pixels in a million (where its stepping drifts furthest) the one after that.
TEST(SpanFiller, RotatedQuadsCoverSdlsPixelsAndTakeItsTexelOrANeighbour) {
    SdlReference sdl;
    ASSERT_TRUE(sdl.Ok()) << SDL_GetError();
    const auto ids = IdTexture();
    sdl.Upload(ids);
    // A fixed seed makes quad n the same on each run, so the number in a failure message can be
    // used to find it again.
    std::mt19937 rng(2024);
    long covered = 0, otherTexel = 0, twoAway = 0;
    for (int n = 0; n < 120; ++n) {
        ScreenVertex q[4];
        // Untinted, because a tint would scale the red and green that carry the texel's column and
        // row.
        RandomQuad(rng, q, false);
        const auto want = sdl.Draw(q);
        const auto got = DrawOurs(ids, q);
        for (int i = 0; i < SIZE * SIZE; ++i) {
            // Coverage has no tolerance: a pixel drawn by only one side fails the test at once.
            ASSERT_EQ(want[i] == BACKGROUND, got[i] == BACKGROUND)
                << "quad " << n << " pixel " << i % SIZE << "," << i / SIZE;
            if (want[i] == BACKGROUND) continue;
            ++covered;
            // Red holds the texel's column and green its row, so these differences are distances
            // in texels.
            const int du = std::abs(int(want[i] >> 16 & 0xFF) - int(got[i] >> 16 & 0xFF));
            const int dv = std::abs(int(want[i] >> 8 & 0xFF) - int(got[i] >> 8 & 0xFF));
            ASSERT_LE(std::max(du, dv), 2) << "quad " << n << " pixel " << i % SIZE << "," << i / SIZE;
            otherTexel += du != 0 || dv != 0;
            twoAway += du == 2 || dv == 2;
        }
    }
    // Guards against passing because almost nothing was drawn.
    ASSERT_GT(covered, 30000);
    // Integer forms of the limits: under 60 in 100 covered pixels may take another texel, and at
    // most 1 in 10,000 may be two away. With 50,000 covered, five such pixels pass and six fail.
    EXPECT_LT(otherTexel * 100, covered * 60) << otherTexel << " of " << covered;
    EXPECT_LE(twoAway * 10000, covered) << twoAway << " of " << covered;
}

TEST(SpanFiller, EightPixelRowsDrawWhatFourPixelRowsDraw) {
    // where the processor runs rows eight pixels at a time, they must give the four-pixel rows' pixels to the
    // last bit: art with soft and hard alpha, tints, part alpha with and without tints, texels past the
    // picture's edge, quads over every edge of a target with nothing past its last pixel
    struct Restore { // whatever way the test ends
        // The setting outlives this test, so it must be put back. A destructor does that even when
        // a skip or a failed assertion returns early, provided this object is declared before
        // both.
        bool was = SetWideSpans(true);
        ~Restore() { SetWideSpans(was); }
    } restore;
    if (!SetWideSpans(true)) GTEST_SKIP() << "this processor has no eight-pixel rows";
    const auto art = ArtTexture();
    std::mt19937 rng(31);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // 37 is four groups of eight with five left over, 8 is exactly one group, and 5 is too narrow
    // for any.
    const int widths[] = {SIZE, 37, 8, 5};
    long drawn = 0;
    for (int n = 0; n < 400; ++n) {
        const int w = widths[n % 4];
        ScreenVertex q[4];
        RandomQuad(rng, q, n % 3 != 0);
        for (auto& v : q) {
            // Squeezes x from the 96-pixel layout onto this target, so narrow targets are still
            // crossed by quads.
            v.x = v.x * static_cast<float>(w) / SIZE;
            // Maps 0 to -0.2 and 1 to 1.2.
            if (n % 5 == 0) v.u = v.u * 1.4f - 0.2f; // a little past the picture on either side
            // When n % 6 is 1, n % 3 is 1 as well, so the quad was made tinted and may have part
            // alpha left once the colour is whitened. Such n are odd, so they land on the widths
            // 37 and 5.
            if (n % 6 == 1) v.r = v.g = v.b = 255;   // part alpha alone (fading parts) takes its own path
        }
        std::vector<std::vector<uint32_t>> results;
        // False comes first, so results[0] holds the four-pixel rows and results[1] the
        // eight-pixel ones.
        for (const bool wide : {false, true}) {
            SetWideSpans(wide);
            // Exactly the target's size with no slack, so a write past the last pixel leaves the
            // allocation, where a memory checker can catch it.
            auto px = std::make_unique<uint32_t[]>(static_cast<size_t>(w) * SIZE);
            // The product wraps as unsigned, which scatters the colours. The shift clears the top
            // four bits and the OR sets alpha between 0x40 and 0x4F, so destination alpha takes
            // part in the blend.
            for (int i = 0; i < w * SIZE; ++i)
                px[static_cast<size_t>(i)] = 0x40000000u | static_cast<uint32_t>(i * 2654435761u >> 4);
            const SpanTarget target{px.get(), w, w, SIZE};
            EXPECT_TRUE(FillTriangle(target, art.data(), TEX, TEX, q[0], q[1], q[2]));
            EXPECT_TRUE(FillTriangle(target, art.data(), TEX, TEX, q[2], q[3], q[0]));
            results.emplace_back(px.get(), px.get() + static_cast<size_t>(w) * SIZE);
        }
        int wrong = 0;
        for (size_t i = 0; i < results[0].size(); ++i) {
            wrong += results[0][i] != results[1][i];
            // Recomputes the starting pattern to count changed pixels; a pixel blended back to its
            // old value isn't counted.
            drawn += results[0][i] != (0x40000000u | static_cast<uint32_t>(static_cast<int>(i) * 2654435761u >> 4));
        }
        ASSERT_EQ(wrong, 0) << "quad " << n << " on a target " << w << " wide";
    }
    EXPECT_GT(drawn, 30000);
}

TEST(SpanFiller, BlendsAndTintsAsSdlDoes) {
    // every pixel is the software renderer's blend of the texel it took, or of a neighbour of ours
    SdlReference sdl;
    ASSERT_TRUE(sdl.Ok()) << SDL_GetError();
    const auto ids = IdTexture();
    const auto art = ArtTexture();
    sdl.Upload(art);
    std::mt19937 rng(77);
    long exact = 0, drawn = 0, twoAway = 0;
    for (int n = 0; n < 60; ++n) {
        ScreenVertex q[4];
        RandomQuad(rng, q, n % 2 == 1);
        const auto want = sdl.Draw(q);
        const auto got = DrawOurs(art, q);
        // A second drawing of the same corners with the id texture tells which texel our filler
        // took at each pixel. White at full alpha is needed, since the quad's own tint would
        // change the ids.
        ScreenVertex white[4];
        std::copy(std::begin(q), std::end(q), std::begin(white));
        for (auto& v : white) v.r = v.g = v.b = v.a = 255;
        const auto which = DrawOurs(ids, white);
        for (int i = 0; i < SIZE * SIZE; ++i) {
            // Coverage is read from the id drawing because a clear art texel covers its pixel yet
            // leaves it at the background colour.
            if (which[i] == BACKGROUND) {
                ASSERT_EQ(want[i], BACKGROUND) << "quad " << n << " pixel " << i % SIZE << "," << i / SIZE;
                continue;
            }
            ++drawn;
            if (want[i] == got[i]) {
                ++exact;
                continue;
            }
            const int tu = int(which[i] >> 16 & 0xFF), tv = int(which[i] >> 8 & 0xFF);
            int explainedAt = -1; // texels away from ours
            // Searches the texels around ours, first within one and then within two, clamped to
            // the picture, until one blends to SDL's pixel. RandomQuad gives all four corners one
            // colour, so q[0] stands for the whole quad.
            for (int reach = 1; reach <= 2 && explainedAt < 0; ++reach)
                for (int y = std::max(0, tv - reach); y <= std::min(TEX - 1, tv + reach) && explainedAt < 0; ++y)
                    for (int x = std::max(0, tu - reach); x <= std::min(TEX - 1, tu + reach) && explainedAt < 0; ++x)
                        if (Blend(&art[(y * TEX + x) * 4], q[0], BACKGROUND) == want[i]) explainedAt = reach;
            ASSERT_GT(explainedAt, 0) << "quad " << n << " pixel " << i % SIZE << "," << i / SIZE << ": sdl "
                                      << std::hex << want[i] << " ours " << got[i];
            twoAway += explainedAt == 2;
        }
    }
    ASSERT_GT(drawn, 10000);
    // The search above forgives single pixels, so this asks that more than half agree without it.
    EXPECT_GT(exact * 2, drawn) << exact << " of " << drawn;
    EXPECT_LE(twoAway * 10000, drawn) << twoAway << " of " << drawn;
}

TEST(SpanFiller, ClipsToTheTargetAndDrawsNothingForDegenerateTriangles) {
    const auto ids = IdTexture();
    std::vector<uint32_t> px(SIZE * SIZE + 2 * SIZE, BACKGROUND); // a guard row either side
    // The target starts one row into the buffer, so a write just above or below it lands in a
    // guard row and shows up.
    const SpanTarget target{px.data() + SIZE, SIZE, SIZE, SIZE};
    const ScreenVertex a{-500.0f, -300.0f, 255, 255, 255, 255, 0.0f, 0.0f};
    const ScreenVertex b{900.0f, -200.0f, 255, 255, 255, 255, 1.0f, 0.0f};
    const ScreenVertex c{-100.0f, 800.0f, 255, 255, 255, 255, 0.0f, 1.0f};
    ASSERT_TRUE(FillTriangle(target, ids.data(), TEX, TEX, a, b, c));
    for (int i = 0; i < SIZE; ++i) {
        // Rows before and after the target must be untouched, although the triangle reaches far
        // beyond them.
        EXPECT_EQ(px[static_cast<size_t>(i)], BACKGROUND);
        EXPECT_EQ(px[static_cast<size_t>(SIZE * SIZE + SIZE + i)], BACKGROUND);
    }
    EXPECT_EQ(std::count(px.begin() + SIZE, px.end() - SIZE, BACKGROUND), 0); // the whole target is inside
    std::fill(px.begin(), px.end(), BACKGROUND);
    const ScreenVertex d{40.0f, 40.0f, 255, 255, 255, 255, 0.5f, 0.5f};
    // The third corner is the midpoint of a and d, (-230, -130), so the triangle has no area. That
    // still counts as handled: the call returns true and no pixel changes.
    ASSERT_TRUE(FillTriangle(target, ids.data(), TEX, TEX, a, d,
                             ScreenVertex{a.x * 0.5f + d.x * 0.5f, a.y * 0.5f + d.y * 0.5f}));
    EXPECT_EQ(std::count(px.begin(), px.end(), BACKGROUND), static_cast<long>(px.size()));
    // corners too far out to step exactly are left to the caller
    const ScreenVertex far{1.0e9f, 0.0f, 255, 255, 255, 255, 0.0f, 0.0f};
    EXPECT_FALSE(FillTriangle(target, ids.data(), TEX, TEX, a, far, c));
}

// SDL's software renderer on a surface of our own, with one square ARGB picture when `argb` is given
struct Canvas {
    Canvas(int edge, const std::vector<uint32_t>& argb, int texEdge) {
        surface.reset(SDL_CreateRGBSurfaceWithFormat(0, edge, edge, 32, SDL_PIXELFORMAT_ARGB8888));
        if (surface) renderer.reset(SDL_CreateSoftwareRenderer(surface.get()));
        // No picture asked for leaves wantTexture false, so Ok needs only the renderer. Once past
        // this line a failed texture makes Ok false.
        if (!renderer || argb.empty()) return;
        texture.reset(
            SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, texEdge, texEdge));
        if (texture) SDL_UpdateTexture(texture.get(), nullptr, argb.data(), texEdge * 4);
        wantTexture = true;
    }
    [[nodiscard]] bool Ok() const { return renderer && (!wantTexture || texture); }
    // Points straight into the surface's pixels, so it is valid only while the canvas lives. SDL's
    // pitch is in bytes and is divided down to pixels.
    [[nodiscard]] SpanTarget Target() const {
        return {static_cast<uint32_t*>(surface->pixels), surface->pitch / 4, surface->w, surface->h};
    }
    // Declared in this order so that the texture goes first and the surface last.
    std::unique_ptr<SDL_Surface, SurfaceDeleter> surface;
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer;
    std::unique_ptr<SDL_Texture, TextureDeleter> texture;
    bool wantTexture = false;
};

TEST(SpanFiller, CopiesAndBlendsPixelsAsSdlsCopyDoes) {
    // every source colour with every alpha (alpha steps along rows too, so clear and opaque pixels sit among
    // blended ones) over destinations of varied colour and alpha, placed partly off the target so clipping
    // is covered too: SDL's 1:1 copy is the reference, to the last bit
    constexpr int EDGE = 256, OUT = 300;
    std::vector<uint32_t> src(EDGE * EDGE);
    // Colour depends on x alone while alpha is x + y, so each column runs one colour through all
    // 256 alphas. Column 10 starts at alpha 10, reaches 255 at row 245 and wraps to 0 at row 246.
    for (int y = 0; y < EDGE; ++y)
        for (int x = 0; x < EDGE; ++x)
            src[static_cast<size_t>(y * EDGE + x)] =
                uint32_t((x + y) & 255) << 24 | uint32_t(x) << 16 | uint32_t(255 - x) << 8 | uint32_t(x ^ 0x5A);
    Canvas canvas(OUT, src, EDGE);
    ASSERT_TRUE(canvas.Ok());
    SDL_Surface* surface = canvas.surface.get();
    SDL_Renderer* renderer = canvas.renderer.get();
    SDL_Texture* texture = canvas.texture.get();
    const SpanTarget target = canvas.Target();
    struct Case {
        uint32_t destination;
        int x, y;
        bool opaque;
    };
    // On the 300-pixel target, x = 50 cuts six columns at the right, (-7, 61) cuts seven at the
    // left and 17 rows at the bottom, and (45, -9) cuts nine rows at the top and one column at the
    // right.
    const Case cases[] = {{0xFF000000u, 0, 0, false},
                          {0xFFFFFFFFu, 50, 3, false},
                          {0x80A5C3E1u, -7, 61, false},
                          {0x00FF7F01u, 45, -9, false},
                          {0x3C123456u, 1, 2, true}};
    for (const Case& c : cases) {
        // Without blending SDL stores the source pixel as it is, alpha included, which is what the
        // opaque flag is compared with.
        SDL_SetTextureBlendMode(texture, c.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        auto fill = [&] {
            auto* px = static_cast<uint32_t*>(surface->pixels);
            std::fill(px, px + OUT * OUT, c.destination);
        };
        fill();
        const SDL_Rect to{c.x, c.y, EDGE, EDGE};
        ASSERT_EQ(SDL_RenderCopy(renderer, texture, nullptr, &to), 0) << SDL_GetError();
        SDL_RenderFlush(renderer);
        const auto* px = static_cast<const uint32_t*>(surface->pixels);
        // A copy is needed because the next fill and CopyPixels write over the same memory.
        const std::vector<uint32_t> expected(px, px + OUT * OUT);
        fill();
        CopyPixels(target, src.data(), EDGE, c.x, c.y, EDGE, EDGE, c.opaque);
        int wrong = 0;
        for (int i = 0; i < OUT * OUT; ++i) wrong += px[i] != expected[static_cast<size_t>(i)];
        EXPECT_EQ(wrong, 0) << std::hex << c.destination;
    }
}

TEST(SpanFiller, CopiesTexelsOneToOneAsSdlsTintedAndPlainCopiesDo) {
    // a 1:1 copy of part of an RGBA picture, plain or tinted, clipped by the target's edges
    constexpr int EDGE = 256, OUT = 200;
    // The same picture in two layouts: RGBA bytes for CopyTexels and ARGB words for SDL.
    std::vector<uint8_t> rgba(EDGE * EDGE * 4);
    std::vector<uint32_t> argb(EDGE * EDGE);
    for (int y = 0; y < EDGE; ++y)
        for (int x = 0; x < EDGE; ++x) {
            const uint8_t px[4] = {static_cast<uint8_t>(x), static_cast<uint8_t>(255 - x),
                                   static_cast<uint8_t>(x ^ 0x5A), static_cast<uint8_t>((x + y) & 255)};
            std::copy(px, px + 4, &rgba[static_cast<size_t>(y * EDGE + x) * 4]);
            argb[static_cast<size_t>(y * EDGE + x)] =
                uint32_t(px[3]) << 24 | uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2];
        }
    Canvas canvas(OUT, argb, EDGE);
    ASSERT_TRUE(canvas.Ok());
    SDL_Surface* surface = canvas.surface.get();
    SDL_Renderer* renderer = canvas.renderer.get();
    SDL_Texture* texture = canvas.texture.get();
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    const SpanTarget target = canvas.Target();
    struct Case {
        uint32_t tint; // RGBA
        SDL_Rect from;
        int x, y;
    };
    // The first case overhangs all four edges, the second is cut at the right and bottom, and the
    // fourth lies wholly inside. The last has alpha 254, one short of plain, so it must still be
    // scaled.
    const Case cases[] = {{0xFFFFFFFFu, {0, 0, 256, 256}, -20, -30},
                          {0xFFFFFFFFu, {3, 7, 101, 57}, 150, 170},
                          {0xC8643280u, {0, 0, 256, 256}, -5, -60},
                          {0x11FFF0FFu, {30, 40, 77, 123}, 9, 11},
                          {0xFFFFFFFEu, {128, 0, 128, 256}, 100, -100}};
    auto* px = static_cast<uint32_t*>(surface->pixels);
    for (const Case& c : cases) {
        // Red is the top byte: 0xC8643280 means colour 200, 100, 50 with alpha 128. Texture mods
        // persist, so they are set again for each case.
        SDL_SetTextureColorMod(texture, c.tint >> 24, c.tint >> 16 & 255, c.tint >> 8 & 255);
        SDL_SetTextureAlphaMod(texture, c.tint & 255);
        for (int i = 0; i < OUT * OUT; ++i) px[i] = 0x80000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
        const std::vector<uint32_t> before(px, px + OUT * OUT);
        // Same size as the source rectangle, so SDL copies without scaling.
        const SDL_Rect to{c.x, c.y, c.from.w, c.from.h};
        ASSERT_EQ(SDL_RenderCopy(renderer, texture, &c.from, &to), 0) << SDL_GetError();
        SDL_RenderFlush(renderer);
        const std::vector<uint32_t> expected(px, px + OUT * OUT);
        // Puts the old destination back so that CopyTexels blends over what SDL blended over.
        std::copy(before.begin(), before.end(), px);
        CopyTexels(target, rgba.data(), EDGE, EDGE, c.from.x, c.from.y, c.from.w, c.from.h, c.x, c.y, c.tint);
        int wrong = 0;
        for (int i = 0; i < OUT * OUT; ++i) wrong += px[i] != expected[static_cast<size_t>(i)];
        EXPECT_EQ(wrong, 0) << std::hex << c.tint;
    }
}

TEST(SpanFiller, UntexturedTrianglesMatchSdlsToTheLastBit) {
    // random quads (two triangles sharing an edge), some partly off the target, in random colours and
    // alphas including clear and opaque, over a varied destination
    Canvas canvas(SIZE, {}, 0);
    ASSERT_TRUE(canvas.Ok());
    SDL_Surface* surface = canvas.surface.get();
    SDL_Renderer* renderer = canvas.renderer.get();
    // With no texture, SDL_RenderGeometry blends by the renderer's draw mode, and that mode starts
    // as no blending.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    const SpanTarget target = canvas.Target();
    auto* px = static_cast<uint32_t*>(surface->pixels);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-30.0f, SIZE + 30.0f);
    std::uniform_int_distribution<int> byte(0, 255);
    int wrong = 0, covered = 0;
    for (int n = 0; n < 200; ++n) {
        // Clear, opaque and random alpha take turns. The random one is drawn every round, so the
        // later numbers don't depend on which is picked.
        const int alphas[] = {0, 255, byte(rng)};
        const SDL_Color col{static_cast<Uint8>(byte(rng)), static_cast<Uint8>(byte(rng)), static_cast<Uint8>(byte(rng)),
                            static_cast<Uint8>(alphas[n % 3])};
        ScreenVertex q[4];
        SDL_Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            // Corners are independent, so both windings occur and the two triangles can overlap.
            q[i] = {pos(rng), pos(rng), col.r, col.g, col.b, col.a, 0.0f, 0.0f};
            v[i] = {{q[i].x, q[i].y}, col, {0.0f, 0.0f}};
        }
        auto fill = [&] {
            for (int i = 0; i < SIZE * SIZE; ++i) px[i] = static_cast<uint32_t>(i * 2654435761u) | 0x20000000u;
        };
        fill();
        const int idx[6] = {0, 1, 2, 2, 3, 0};
        ASSERT_EQ(SDL_RenderGeometry(renderer, nullptr, v, 4, idx, 6), 0) << SDL_GetError();
        SDL_RenderFlush(renderer);
        const std::vector<uint32_t> expected(px, px + SIZE * SIZE);
        fill();
        // Where the triangles overlap a pixel is blended twice, so they must come in the order of
        // idx above.
        ASSERT_TRUE(FillSolidTriangle(target, q[0], q[1], q[2]));
        ASSERT_TRUE(FillSolidTriangle(target, q[2], q[3], q[0]));
        for (int i = 0; i < SIZE * SIZE; ++i) {
            wrong += px[i] != expected[static_cast<size_t>(i)];
            covered += px[i] != (static_cast<uint32_t>(i * 2654435761u) | 0x20000000u);
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(covered, 10000); // the quads did draw
}

} // namespace
} // namespace figura::engine::test
