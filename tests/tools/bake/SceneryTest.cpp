/*
 * Bakes scenery data in scratch folders and judges the baker from outside, by its exit code, its
 * error lines and the files it leaves. Both tests start from the project's own Scenery.json and go
 * through BakeScenery. The first bakes it unchanged, loads the atlases back through the engine's
 * loaders and checks sizes, pivots and pixels. The second spoils one field per case, so its
 * expected field paths depend on what the real file holds.
 */
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureAtlas.h"
#include "tests/support/Baker.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <functional>

namespace figura::test {
namespace {

using namespace engine;
namespace fs = std::filesystem;

const fs::path SOURCE = fs::path(FIGURA_SOURCE_DIR) / "content" / "scenery" / "Scenery.json";

/// Runs only the scenery step on a content folder holding `source` as scenery/Scenery.json.
BakeResult BakeScenery(const fs::path& dir, const nlohmann::json& source, const std::string& extra = "") {
    fs::create_directories(dir / "content" / "scenery");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the baker opens the file.
    std::ofstream(dir / "content" / "scenery" / "Scenery.json") << source.dump(1);
    return RunBaker(dir / "content", dir / "data", "--only scenery " + extra);
}

nlohmann::json Source() {
    std::ifstream in(SOURCE);
    return nlohmann::json::parse(in);
}

// Alpha of one texel, with x and y counted from the corner of the sprite's rect in the atlas.
// Pixels are four bytes with alpha last: in an atlas 256 wide, (1, 0) of a rect at (2, 2) is texel
// (3, 2), byte (2 * 256 + 3) * 4 + 3 = 2063. The range is not checked, so x and y must stay inside
// the rect.
uint8_t AlphaAt(const Sprite& s, int x, int y) {
    const auto& t = *s.GetTexture();
    const int px = static_cast<int>(s.region.rect.x) + x, py = static_cast<int>(s.region.rect.y) + y;
    return t.Pixels()[(static_cast<size_t>(py) * t.Width() + px) * 4 + 3];
}

TEST(SceneryBake, AtlasLoadsWithEveryRegionAtItsWorldSize) {
    const fs::path dir = FreshFolder("scenery");
    const nlohmann::json source = Source();
    // the contact sheet is a by-product worth keeping next to the test output
    const BakeResult r = BakeScenery(dir, source, "--scenery-sheet \"" + (dir / "sheet.png").string() + "\"");
    ASSERT_EQ(r.exitCode, 0) << (r.errorLines.empty() ? "" : r.errorLines.front());
    EXPECT_TRUE(r.errorLines.empty());
    EXPECT_TRUE(fs::exists(dir / "sheet.png"));

    Assets assets(dir / "data");
    RegisterRenderLoaders(assets);
    LogCapture log;
    // a sheet per chapter's backdrop, loaded with its levels, and one of props
    for (const std::string sheet : {"Atlases/Scenery_1", "Atlases/Scenery_7", "Atlases/SceneryProps"}) {
        SCOPED_TRACE(sheet);
        auto atlas = assets.Load<TextureAtlas>(sheet);
        ASSERT_TRUE(atlas);
        ASSERT_TRUE(atlas->Image());
        EXPECT_FALSE(atlas->Image()->IsPlaceholder());
        EXPECT_LE(atlas->Image()->Width(), 4096);
        EXPECT_LE(atlas->Image()->Height(), 4096);
    }

    for (int ch = 1; ch <= 7; ++ch) {
        SCOPED_TRACE(ch);
        auto s = assets.Load<Sprite>(fmt::format("Atlases/Scenery_{}#backdrop", ch));
        ASSERT_TRUE(s);
        ASSERT_FALSE(s->IsPlaceholder());
        EXPECT_NEAR(s->WorldSize().x, 8.4f, 0.02f);
        EXPECT_NEAR(s->WorldSize().y, 13.0f, 0.02f);
        EXPECT_FLOAT_EQ(s->region.pivot.x, 0.5f);
        EXPECT_FLOAT_EQ(s->region.pivot.y, 0.5f);
        // a backdrop covers its whole area: nothing of the clear colour shows through
        const int w = static_cast<int>(s->region.rect.w), h = static_cast<int>(s->region.rect.h);
        for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w / 2, h / 2}})
            EXPECT_EQ(AlphaAt(*s, x, y), 255) << x << "," << y;
    }
    ASSERT_TRUE(source["props"].is_object());
    // Without a lower bound an empty list would skip the loop below and pass unnoticed.
    EXPECT_GE(source["props"].size(), 20u);
    for (const auto& [name, p] : source["props"].items()) {
        SCOPED_TRACE(name);
        auto s = assets.Load<Sprite>("Atlases/SceneryProps#" + name);
        ASSERT_TRUE(s);
        ASSERT_FALSE(s->IsPlaceholder());
        EXPECT_NEAR(s->WorldSize().x, p["size"][0].get<float>(), 0.02f);
        EXPECT_NEAR(s->WorldSize().y, p["size"][1].get<float>(), 0.02f);
        EXPECT_FLOAT_EQ(s->region.pivot.x, 0.5f);
        EXPECT_FLOAT_EQ(s->region.pivot.y, 0.0f);
        // the drawing stands on the bottom edge of its picture
        const int w = static_cast<int>(s->region.rect.w), h = static_cast<int>(s->region.rect.h);
        int drawnLow = 0;
        // Rows count downwards, so this scans the lowest quarter, rows 75 to 99 of a picture 100
        // high. Each pixel more than half opaque adds one, and a single one is enough.
        for (int y = h * 3 / 4; y < h; ++y)
            for (int x = 0; x < w; ++x) drawnLow += AlphaAt(*s, x, y) > 128;
        EXPECT_GT(drawnLow, 0);
    }
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

// Bad scenery data: one line naming the file and the field, a non-zero exit, no atlas.
TEST(SceneryBake, BadSourceGivesOneLineNamingFileAndField) {
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> spoil;
        const char* field;
    };
    const Case cases[] = {
        {"bad colour", [](nlohmann::json& j) { j["chapters"][0]["palette"]["skyTop"] = "#12"; },
         "chapters[0].palette.skyTop"},
        {"unknown colour name", [](nlohmann::json& j) { j["chapters"][1]["backdrop"][0]["color"] = "plaid"; },
         "chapters[1].backdrop[0].color"},
        {"unknown element", [](nlohmann::json& j) { j["chapters"][2]["backdrop"][1]["kind"] = "volcano"; },
         "chapters[2].backdrop[1].kind"},
        {"unknown field", [](nlohmann::json& j) { j["chapters"][3]["backdrop"][0]["colour"] = "#ffffff"; },
         "chapters[3].backdrop[0].colour"},
        {"unknown prop in a backdrop",
         [](nlohmann::json& j) {
             // The new element's index equals the number of elements before it, so the expected
             // backdrop[7] holds only while chapters[4] has exactly seven; adding or removing one
             // there means changing the path.
             j["chapters"][4]["backdrop"].push_back({{"kind", "prop"}, {"name", "yacht"}, {"pos", {0, 0}}});
         },
         "chapters[4].backdrop[7].name"},
        {"spacing that never ends a pattern", [](nlohmann::json& j) { j["chapters"][1]["backdrop"][0]["spacing"] = 0; },
         "chapters[1].backdrop[0].spacing"},
        {"bad prop size",
         [](nlohmann::json& j) {
             j["props"]["tree"]["size"] = {0, 3};
         },
         "props.tree.size"},
        {"unknown drawing", [](nlohmann::json& j) { j["props"]["car-red"]["art"] = "tractor"; }, "props.car-red.art"},
        {"missing chapter", [](nlohmann::json& j) { j["chapters"].erase(6); }, "chapters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Parsed again for each case, so that one spoiled field does not carry over into the next
        // as a second fault.
        nlohmann::json j = Source();
        c.spoil(j);
        const fs::path dir = FreshFolder("scenery-bad");
        const BakeResult r = BakeScenery(dir, j);
        EXPECT_NE(r.exitCode, 0);
        // An ASSERT rather than an EXPECT, since errorLines[0] is read next; a failure here ends
        // the test and leaves the later cases unrun.
        ASSERT_EQ(r.errorLines.size(), 1u);
        EXPECT_NE(r.errorLines[0].find("scenery/Scenery.json"), std::string::npos) << r.errorLines[0];
        EXPECT_NE(r.errorLines[0].find(c.field), std::string::npos) << r.errorLines[0];
        // The first chapter's atlas must be missing even when the fault lies in a later chapter or
        // a prop, so a baker that wrote each chapter as soon as it was read would fail here.
        EXPECT_FALSE(fs::exists(dir / "data" / "Atlases" / "Scenery_1.json"));
        EXPECT_FALSE(fs::exists(dir / "data" / "Atlases" / "SceneryProps.json"));
    }
}

} // namespace
} // namespace figura::test
