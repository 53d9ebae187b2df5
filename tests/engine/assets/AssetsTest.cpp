#include "engine/assets/Assets.h"

#include <gtest/gtest.h>

namespace figura::engine {
namespace {

struct Picture {
    int serial = 0;
};

// A level change releases what the old level held before the new one loads: what both use stays decoded,
// what only the old one used goes at the next change.
TEST(Assets, ReleaseUnusedKeepsWhatWasIdleOnlyOnce) {
    Assets assets;
    int loads = 0;
    assets.RegisterLoader<Picture>([&](Assets&, std::string_view) {
        auto p = std::make_shared<Picture>();
        p->serial = ++loads;
        return std::shared_ptr<const Picture>(p);
    });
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

} // namespace
} // namespace figura::engine
