/*
 * Loads sprites by name through Assets and checks their size, texture, log lines and fallbacks.
 * Each test writes its pictures and atlas descriptions into a folder of its own before the first
 * load, since loaded assets are cached. A name such as "Atlases/chars#head" picks a region of an
 * atlas, and a plain one names a picture. Failures are expected to yield a placeholder sprite
 * rather than null, so tests check IsPlaceholder as well as the pointer. The last test reaches the
 * same loading through a component's described fields.
 */
#include "RenderFixture.h"
#include "engine/assets/Assets.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/render/RenderModule.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/TextureAtlas.h"

#include <filesystem>
#include <fstream>

namespace figura::engine::test {
namespace {

namespace fs = std::filesystem;

class SpriteAssets : public ::testing::Test {
protected:
    void SetUp() override {
        // ctest runs each case in its own process at the same time: one folder per case
        root = fs::path(FIGURA_BINARY_DIR) / "test_output" / "render_assets" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Nothing deletes the folder after a test, so files from an earlier run are cleared here
        // first.
        fs::remove_all(root);
        fs::create_directories(root / "Sprites");
        fs::create_directories(root / "Atlases");
        assets.SetRoot(root);
        RegisterRenderLoaders(assets);
    }
    // A failed assertion here leaves only this helper; the test itself carries on and then fails
    // at its load.
    void WritePicture(const fs::path& p, int w, int h, std::array<uint8_t, 4> c) {
        auto t = SolidTexture(w, h, c);
        ASSERT_TRUE(WritePng(p, t->Pixels(), {w, h}));
    }
    fs::path root;
    Assets assets;
};

TEST_F(SpriteAssets, LoadsAPngAsACentredSprite) {
    WritePicture(root / "Sprites" / "box.png", 50, 20, {0, 0, 255, 255});
    auto s = assets.Load<Sprite>("Sprites/box");
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->IsPlaceholder());
    // 50 by 20 pixels at 100 pixels per unit is 0.5 by 0.2. Centring puts the left edge at -0.25.
    EXPECT_FLOAT_EQ(s->WorldSize().x, 0.5f);
    EXPECT_FLOAT_EQ(s->WorldSize().y, 0.2f);
    EXPECT_FLOAT_EQ(s->LocalBounds().x, -0.25f);
    // Pixels are R, G, B, A bytes, so index 2 is the first pixel's blue.
    EXPECT_EQ(s->GetTexture()->Pixels()[2], 255);
}

TEST_F(SpriteAssets, LoadsAtlasRegionsWithPivotAndBorder) {
    WritePicture(root / "Atlases" / "chars.png", 64, 32, {10, 20, 30, 255});
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // load. Region "bad" would end at 60 + 32 = 92 in a picture 64 wide; it is reported, and
    // "head" must load regardless.
    std::ofstream(root / "Atlases" / "chars.json") << R"({"version": 1, "image": "chars.png", "regions": {
        "head": {"rect": [0, 0, 32, 16], "pivot": [0.5, 0], "border": [2, 3, 4, 5]},
        "bad": {"rect": [60, 0, 32, 16]}}})";
    LogCapture log;
    auto head = assets.Load<Sprite>("Atlases/chars#head");
    ASSERT_TRUE(head);
    EXPECT_FALSE(head->IsPlaceholder());
    EXPECT_FLOAT_EQ(head->region.rect.w, 32.0f);
    EXPECT_FLOAT_EQ(head->region.pivot.y, 0.0f);
    // Top is the fourth number of the border array.
    EXPECT_FLOAT_EQ(head->region.border.top, 5.0f);
    // A pivot at height 0 puts the origin on the region's lower edge, so the bounds start there.
    EXPECT_FLOAT_EQ(head->LocalBounds().y, 0.0f);
    EXPECT_TRUE(log.Contains("regions.bad.rect lies outside"));
    auto missing = assets.Load<Sprite>("Atlases/chars#nose");
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->IsPlaceholder());
    EXPECT_TRUE(log.Contains("has no region \"nose\""));
    // the quad samples only the region
    const auto q = head->Quad(Mat23{}, {1, 1, 1, 1});
    // The region ends at column 32 of 64 and row 16 of 32, which makes both far coordinates 0.5.
    EXPECT_FLOAT_EQ(q[1].uv.x, 0.5f);
    EXPECT_FLOAT_EQ(q[2].uv.y, 0.0f);
    EXPECT_FLOAT_EQ(q[1].uv.y, 0.5f);
}

TEST_F(SpriteAssets, AtlasPictureIsDecodedOnceWhileItsSpritesLive) {
    WritePicture(root / "Atlases" / "props.png", 64, 32, {10, 20, 30, 255});
    std::ofstream(root / "Atlases" / "props.json") << R"({"version": 1, "image": "props.png", "regions": {
        "tree": {"rect": [0, 0, 32, 16]}, "rock": {"rect": [32, 0, 32, 16]}}})";
    auto tree = assets.Load<Sprite>("Atlases/props#tree");
    ASSERT_TRUE(tree);
    // two level changes drop the atlas description, which only the cache holds; the tree keeps its picture
    assets.ReleaseUnused();
    assets.ReleaseUnused();
    auto rock = assets.Load<Sprite>("Atlases/props#rock");
    ASSERT_TRUE(rock);
    EXPECT_FALSE(rock->IsPlaceholder());
    // The same texture object, not merely equal pixels, shows that the picture wasn't decoded
    // again.
    EXPECT_EQ(rock->GetTexture(), tree->GetTexture());
}

// a region's scale nested 100,000 deep crashed the atlas loader, in a release build too
TEST_F(SpriteAssets, DeeplyNestedAtlasIsRefusedWithOneLine) {
    WritePicture(root / "Atlases" / "deep.png", 8, 8, {10, 20, 30, 255});
    // The brackets balance and the three braces close the region, the list and the document, so
    // depth is the only reason to refuse it.
    std::ofstream(root / "Atlases" / "deep.json")
        << R"({"version": 1, "image": "deep.png", "regions": {"a": {"rect": [0, 0, 8, 8], "pixelsPerUnit": )"
        << std::string(100000, '[') << std::string(100000, ']') << "}}}";
    LogCapture log;
    auto s = assets.Load<Sprite>("Atlases/deep#a");
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->IsPlaceholder());
    EXPECT_EQ(log.Count("nested deeper than"), 1u);
}

TEST_F(SpriteAssets, MissingTextureDrawsAPlaceholderWithOneLogLine) {
    LogCapture log;
    auto s1 = assets.Load<Sprite>("Sprites/nothing");
    auto s2 = assets.Load<Sprite>("Sprites/nothing");
    ASSERT_TRUE(s1);
    EXPECT_TRUE(s1->IsPlaceholder());
    // The placeholder is cached like any sprite, which is why the second load adds no log line.
    EXPECT_EQ(s1, s2);
    EXPECT_EQ(log.Count("missing texture \"Sprites/nothing\""), 1u);

    RenderScene rs;
    auto& r = rs.AddSprite(nullptr, {0, 0});
    r.sprite = s1;                       // 16 px checker at 100 px per unit: 0.16 units, 4 px cells
    rs.camera->orthographicSize = 0.16f; // the checker fills the screen height
    rs.Frame();
    // With the checker centred on the origin, cells are 0.04 units wide: x = -0.07 falls in the
    // first column and -0.03 in the second, both in the top row. Neighbouring cells must differ,
    // whichever colour comes first.
    const Rgba a = rs.AtWorld({-0.07f, 0.07f});
    const Rgba b = rs.AtWorld({-0.03f, 0.07f});
    EXPECT_TRUE(Near(a, {255, 0, 255}) || Near(a, {0, 0, 0}));
    EXPECT_TRUE(Near(b, {255, 0, 255}) || Near(b, {0, 0, 0}));
    EXPECT_FALSE(Near(a, b));
}

TEST_F(SpriteAssets, SpriteRendererReadsItsFieldsFromADescription) {
    WritePicture(root / "Sprites" / "box.png", 10, 10, {0, 0, 255, 255});
    ComponentRegistry registry;
    RegisterRenderComponents(registry);
    const ComponentTypeInfo* info = registry.Find("SpriteRenderer");
    ASSERT_TRUE(info);
    Scene scene;
    GameObject& o = scene.CreateObject("o");
    auto& r = o.AddComponent<SpriteRenderer>();
    // The context carries the assets because reading the sprite field turns a name into a loaded
    // sprite.
    LoadContext ctx{scene, registry, &assets, "test", &o, "", {}};
    EXPECT_TRUE(info->Field("sprite")->read(r, Json("Sprites/box"), ctx));
    EXPECT_TRUE(info->Field("sortingLayer")->read(r, Json("Characters"), ctx));
    EXPECT_TRUE(info->Field("sortingOrder")->read(r, Json(7), ctx));
    ASSERT_TRUE(r.sprite);
    EXPECT_EQ(r.sortingLayer.value, SortingLayer::CHARACTERS);
    EXPECT_EQ(r.sortingOrder, 7);
    LogCapture log;
    EXPECT_FALSE(info->Field("sortingLayer")->read(r, Json("Sky"), ctx));
    EXPECT_TRUE(log.Contains("unknown sorting layer \"Sky\""));
    // Writing gives back the name it was read from, so the field survives a round trip.
    EXPECT_EQ(info->Field("sprite")->write(r), Json("Sprites/box"));
}

} // namespace
} // namespace figura::engine::test
