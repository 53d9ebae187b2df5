#include "engine/assets/Assets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace figura::engine {
namespace {

struct Picture {
    int serial = 0;
};

/// Pictures numbered in the order they are loaded, `loads` counting them.
void CountLoads(Assets& assets, int& loads) {
    assets.RegisterLoader<Picture>([&loads](Assets&, std::string_view) {
        auto p = std::make_shared<Picture>();
        p->serial = ++loads;
        return std::shared_ptr<const Picture>(p);
    });
}

// A level change releases what the old level held before the new one loads: what both use stays decoded,
// what only the old one used goes at the next change.
TEST(Assets, ReleaseUnusedKeepsWhatWasIdleOnlyOnce) {
    Assets assets;
    int loads = 0;
    CountLoads(assets, loads);
    auto held = assets.Load<Picture>("Atlases/Scenery");
    auto old = assets.Load<Picture>("Skeletons/Level_50_Boy");
    held.reset();
    old.reset();
    assets.ReleaseUnused(); // leaving level 50
    held = assets.Load<Picture>("Atlases/Scenery");
    EXPECT_EQ(held->serial, 1) << "loaded again by the next level: not decoded twice";
    assets.ReleaseUnused(); // leaving level 51
    EXPECT_EQ(assets.Load<Picture>("Atlases/Scenery")->serial, 1) << "still held";
    EXPECT_EQ(assets.Load<Picture>("Skeletons/Level_50_Boy")->serial, 3) << "idle at two changes: dropped";
    EXPECT_EQ(loads, 3);
}

struct Sheet {
    std::shared_ptr<const Picture> picture;
};

// Once the old level is freed and the new one has loaded, what only the old one used goes at once, with what
// it alone kept alive; what the new one shares or has just loaded stays, decoded once.
TEST(Assets, ReleaseLeftBehindFreesTheOldLevelsOwnAssetsAtOnce) {
    Assets assets;
    int loads = 0;
    CountLoads(assets, loads);
    // an atlas description is held by nothing but the cache, and holds its picture
    assets.RegisterLoader<Sheet>([](Assets& a, std::string_view path) {
        auto s = std::make_shared<Sheet>();
        s->picture = a.Load<Picture>(std::string(path) + ".png");
        return std::shared_ptr<const Sheet>(s);
    });
    auto scenery = assets.Load<Picture>("Atlases/Scenery_2");
    auto oldShape = assets.Load<Picture>("Atlases/Shape_12");
    (void)assets.Load<Sheet>("Atlases/Props_12");
    assets.ReleaseUnused(); // the load of level 13, while level 12 still stands
    (void)assets.Load<Sheet>("Atlases/Props_13");
    auto newShape = assets.Load<Picture>("Atlases/Shape_13");
    const std::weak_ptr<const Picture> oldShapeSeen = oldShape;
    oldShape.reset(); // level 12 freed
    assets.ReleaseLeftBehind();
    EXPECT_TRUE(oldShapeSeen.expired()) << "the old level's own picture went at once";
    EXPECT_EQ(assets.Cached<Sheet>("Atlases/Props_12"), nullptr) << "and the old description with its picture";
    EXPECT_EQ(assets.Cached<Picture>("Atlases/Props_12.png"), nullptr);
    EXPECT_EQ(assets.Load<Picture>("Atlases/Scenery_2")->serial, 1) << "shared with the new level: decoded once";
    ASSERT_NE(assets.Cached<Sheet>("Atlases/Props_13"), nullptr) << "loaded by the new level: kept";
    EXPECT_NE(assets.Cached<Picture>("Atlases/Props_13.png"), nullptr);
    EXPECT_EQ(assets.Cached<Picture>("Atlases/Missing_Never_Loaded"), nullptr) << "a look-up loads nothing";
    EXPECT_EQ(loads, 5);
}

// Parsed files are not kept past a level change: a long playthrough must not hold every level's JSON.
TEST(Assets, ReleaseUnusedDropsParsedFiles) {
    const auto dir = std::filesystem::temp_directory_path() / ("figura-assets-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "Level.json") << R"({"version": 1, "n": 1})";
    Assets assets(dir);
    ASSERT_NE(assets.Json("Level"), nullptr);
    EXPECT_EQ((*assets.Json("Level"))["n"], 1);
    std::ofstream(dir / "Level.json", std::ios::trunc) << R"({"version": 1, "n": 2})";
    EXPECT_EQ((*assets.Json("Level"))["n"], 1) << "cached until the next level change";
    assets.ReleaseUnused();
    EXPECT_EQ((*assets.Json("Level"))["n"], 2);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace figura::engine
