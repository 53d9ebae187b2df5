#include "engine/skeleton/Skeleton.h"

#include "engine/core/Log.h"
#include "engine/skeleton/SkeletonTestData.h"

#include <gtest/gtest.h>

namespace figura::engine {
namespace {

constexpr float POSE_EPS = 1e-4f;

TEST(Skeleton, WorldTransformsOfAChainMatchHandComputation) {
    auto data = test::ArmSkeleton();
    ASSERT_TRUE(data);
    Skeleton sk(data);
    sk.UpdateWorldTransforms();
    // parents are sorted before children whatever the file order
    const auto& b = sk.Bones();
    const Mat23& upper = b[static_cast<size_t>(data->FindBone("upper"))].world;
    const Mat23& lower = b[static_cast<size_t>(data->FindBone("lower"))].world;
    const Mat23& hand = b[static_cast<size_t>(data->FindBone("hand"))].world;
    // upper: at (10, 0), turned 90 degrees, so its x axis points up
    EXPECT_NEAR(upper.tx, 10, POSE_EPS);
    EXPECT_NEAR(upper.ty, 0, POSE_EPS);
    EXPECT_NEAR(upper.a, 0, POSE_EPS);
    EXPECT_NEAR(upper.b, 1, POSE_EPS);
    // lower: 20 along upper's x axis = (10, 20); turned back to 0 and stretched 2x along x
    EXPECT_NEAR(lower.tx, 10, POSE_EPS);
    EXPECT_NEAR(lower.ty, 20, POSE_EPS);
    EXPECT_NEAR(lower.a, 2, POSE_EPS);
    EXPECT_NEAR(lower.b, 0, POSE_EPS);
    EXPECT_NEAR(lower.d, 1, POSE_EPS);
    // hand: 5 along lower's stretched x axis = (20, 20)
    EXPECT_NEAR(hand.tx, 20, POSE_EPS);
    EXPECT_NEAR(hand.ty, 20, POSE_EPS);

    // moving the middle bone moves the hand with it
    sk.Bones()[static_cast<size_t>(data->FindBone("upper"))].local.rotation = 0.0f;
    sk.UpdateWorldTransforms();
    // lower now at (30, 0) turned -90 with its x axis stretched: the hand is 5 * 2 below it
    EXPECT_NEAR(sk.Bones()[static_cast<size_t>(data->FindBone("hand"))].world.tx, 30, POSE_EPS);
    EXPECT_NEAR(sk.Bones()[static_cast<size_t>(data->FindBone("hand"))].world.ty, -10, POSE_EPS);
}

TEST(Skeleton, WeightedMeshAndBoundsFollowTheBones) {
    auto data = test::ArmSkeleton();
    Skeleton sk(data);
    sk.UpdateWorldTransforms();
    SkeletonGeometry g;
    sk.BuildGeometry(g, Mat23{}, {});
    // body quad, head quad, arm triangle
    ASSERT_EQ(g.vertices.size(), 4u + 4u + 3u);
    ASSERT_EQ(g.indices.size(), 6u + 6u + 3u);
    // second arm vertex: half of lower(1,0) = (12,20) and half of hand(1,0) = (22,20)
    EXPECT_NEAR(g.vertices[9].position.x, 17, POSE_EPS);
    EXPECT_NEAR(g.vertices[9].position.y, 20, POSE_EPS);
    // third: hand (0, 2) = (20, 22)
    EXPECT_NEAR(g.vertices[10].position.y, 22, POSE_EPS);
    const Rect r = sk.Bounds();
    EXPECT_NEAR(r.x, -5, POSE_EPS); // body is 10 wide round the root
    EXPECT_NEAR(r.y, -10, POSE_EPS);
    EXPECT_NEAR(r.x + r.w, 20, POSE_EPS);
    EXPECT_NEAR(r.y + r.h, 22, POSE_EPS);
}

TEST(Skeleton, GeometryMultipliesTintAndMapsRegionsAndWorld) {
    auto data = test::ArmSkeleton();
    Skeleton sk(data);
    sk.SetTint({0.5f, 1, 1, 0.5f});
    sk.UpdateWorldTransforms();
    std::vector<RegionUv> regions(data->regionNames.size(), RegionUv{0, 0.5f, 0.0f, 1.0f, 0.5f, true});
    const int body = sk.Slots()[static_cast<size_t>(data->FindSlot("body"))].attachment;
    regions[static_cast<size_t>(data->attachments[static_cast<size_t>(body)].region)].page = 1;
    SkeletonGeometry g;
    sk.BuildGeometry(g, Mat23::FromTRS({100, 0}, 0, {1, 1}), regions);
    EXPECT_NEAR(g.vertices[0].color.r, 0.5f, POSE_EPS);
    EXPECT_NEAR(g.vertices[0].color.a, 0.5f, POSE_EPS);
    EXPECT_NEAR(g.vertices[0].position.x, 95, POSE_EPS);
    // bottom-left of a region takes the region's bottom-left texture corner
    EXPECT_NEAR(g.vertices[0].uv.x, 0.5f, POSE_EPS);
    EXPECT_NEAR(g.vertices[0].uv.y, 0.5f, POSE_EPS);
    ASSERT_EQ(g.batches.size(), 2u); // page 1 for the body, page 0 for the rest
    EXPECT_EQ(g.batches[0].page, 1);
    EXPECT_EQ(g.batches[1].indexCount, 9u);
}

TEST(Skeleton, SkinChangeResetsSlotsToTheSetupPose) {
    auto data = test::ArmSkeleton();
    Skeleton sk(data);
    const size_t head = static_cast<size_t>(data->FindSlot("head"));
    const size_t body = static_cast<size_t>(data->FindSlot("body"));
    ASSERT_TRUE(sk.SetAttachment("head", "head-closed"));
    sk.Slots()[head].color = {1, 0, 0, 1};
    std::swap(sk.DrawOrder()[0], sk.DrawOrder()[2]);

    ASSERT_TRUE(sk.SetSkin("skin-red"));
    EXPECT_EQ(sk.SkinName(), "skin-red");
    EXPECT_EQ(data->attachments[static_cast<size_t>(sk.Slots()[head].attachment)].name, "head"); // from default skin
    EXPECT_EQ(sk.Slots()[head].color, Color{});
    EXPECT_EQ(sk.DrawOrder(), (std::vector<int>{0, 1, 2}));
    // the skin's own body replaces the default one
    EXPECT_EQ(data->attachments[static_cast<size_t>(sk.Slots()[body].attachment)].color, (Color{1, 0, 0, 1}));
}

TEST(Skeleton, MissingSkinLogsOnceAndKeepsTheLook) {
    auto data = test::ArmSkeleton();
    Skeleton sk(data);
    ASSERT_TRUE(sk.SetSkin("skin-red"));
    LogCapture log;
    EXPECT_FALSE(sk.SetSkin("skin-gold"));
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("Skin not found: skin-gold"));
    EXPECT_EQ(sk.SkinName(), "skin-red");
}

} // namespace
} // namespace figura::engine
