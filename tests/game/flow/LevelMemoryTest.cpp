// What a level change keeps and frees: the old level's own pictures go within frames of the change, what the
// next level shares is never decoded again, and an outline's silhouette lives while any skeleton on its atlas
// may draw it.
#include "engine/assets/Assets.h"
#include "engine/core/Scene.h"
#include "engine/render/Texture.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonSilhouette.h"
#include "game/flow/GameController.h"
#include "game/puzzle/CharController.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace figura;
using namespace figura::engine;

namespace {

constexpr const char* CHARACTER_ATLAS = "Skeletons/BaseChar.atlas"; // chapter 2's figures

class LevelMemory : public ::testing::Test {
protected:
    void SetUp() override {
        game.Frames(2);
        ASSERT_NE(GameController::instance, nullptr);
    }
    // headless frames draw only for pictures; these draw as a window does, so the draw lists hold only
    // what the frame shows
    void DrawnFrames(int n) {
        for (int i = 0; i < n; ++i) {
            game.Frames(1);
            game.Scene().Render();
        }
    }
    void Play(int level) {
        GameController::instance->LoadLevel(level);
        DrawnFrames(3);
    }
    Assets& Store() { return *game.Scene().GetSystem<Assets>(); }
    void ShowOutlines() {
        ASSERT_TRUE(game.WaitUntilPlayable());
        for (CharController* c : game.Scene().FindObjectsOfType<CharController>()) c->OutlineStatus(true);
        DrawnFrames(1);
    }

    test::GameFixture game;
};

TEST_F(LevelMemory, TheOldLevelsOwnPicturesGoAtTheChangeAndTheChaptersStayDecoded) {
    Play(12);
    // the chapter's backdrop and props sheets; the level's own sheet
    const char* chapterSheets[] = {"Atlases/Scenery_2.png", "Atlases/SceneryProps_2.png"};
    std::vector<std::weak_ptr<const Texture>> chapter;
    for (const char* sheet : chapterSheets) chapter.push_back(Store().Cached<Texture>(sheet));
    const std::weak_ptr<const Texture> shape = Store().Cached<Texture>("Atlases/Shape_12.png");
    ASSERT_FALSE(shape.expired());
    Play(13);
    EXPECT_TRUE(shape.expired()) << "level 12's own sheet outlived the change";
    for (size_t i = 0; i < chapter.size(); ++i) {
        SCOPED_TRACE(chapterSheets[i]);
        ASSERT_FALSE(chapter[i].expired());
        EXPECT_EQ(Store().Cached<Texture>(chapterSheets[i]).get(), chapter[i].lock().get())
            << "decoded again inside the chapter";
    }
    Play(21);
    for (size_t i = 0; i < chapter.size(); ++i) EXPECT_TRUE(chapter[i].expired()) << chapterSheets[i];
}

TEST_F(LevelMemory, ASilhouetteIsMadeForTheFirstOutlineAndKeptWhileItsAtlasPlays) {
    Play(12);
    EXPECT_EQ(Store().Cached<SkeletonSilhouette>(CHARACTER_ATLAS), nullptr) << "made before any outline showed";
    EXPECT_EQ(Store().Cached<SkeletonSilhouette>("Atlases/UI"), nullptr) << "the interface's skeletons show none";
    ShowOutlines();
    std::weak_ptr<const Texture> silhouette;
    const SkeletonSilhouette* entry = nullptr;
    if (auto made = Store().Cached<SkeletonSilhouette>(CHARACTER_ATLAS)) {
        silhouette = made->texture;
        entry = made.get();
    }
    ASSERT_FALSE(silhouette.expired()) << "no silhouette for the outlines shown";
    Play(13); // the same figures' atlas, no outline shown yet
    Play(14);
    EXPECT_FALSE(silhouette.expired()) << "dropped while skeletons on its atlas may still outline";
    EXPECT_EQ(Store().Cached<SkeletonSilhouette>(CHARACTER_ATLAS).get(), entry)
        << "the cache let go of a silhouette still drawn: the next skeleton would make a second copy";
    ShowOutlines();
    EXPECT_EQ(Store().Cached<SkeletonSilhouette>(CHARACTER_ATLAS).get(), entry) << "made twice";
    Play(21); // another chapter, other figures
    EXPECT_TRUE(silhouette.expired());
}

} // namespace
