/*
 * Tests the character baker by calling its functions directly on the real content, with a fresh
 * output folder for each context. The bake test writes skeletons, loads them back through the
 * engine's own loader, samples their animations and compares bone positions with the baker's own
 * posing. Other tests stay on the baker's side and measure pose boxes and silhouettes, using small
 * polygon helpers that turn shapes into grids of inside and outside points. The last one feeds in
 * bad pose names and checks the error's file and field.
 */
#include "tools/bake/CharacterBake.h"

#include "engine/core/Log.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonJson.h"
#include "tests/support/Baker.h"
#include "tests/support/GameFixture.h"
#include "tools/bake/Steps.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace figura::test {
namespace {

using namespace figura::bake;
namespace fs = std::filesystem;

// Source is the real content and output a fresh folder, so a file found there was written by the
// test that made the context.
BakeContext Context(const std::string& name) {
    BakeContext ctx;
    ctx.contentDir = CONTENT;
    ctx.outDir = FreshFolder(name);
    return ctx;
}

// A missing or malformed file makes parse throw, which fails the test that asked for it.
nlohmann::json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return nlohmann::json::parse(in);
}

// Shoelace sum. The sign tells the winding: the unit square (0,0), (1,0), (1,1), (0,1) gives +1,
// and the same points in reverse give -1. The modulo closes the outline, so the first point need
// not be repeated at the end.
double SignedArea(const Polygon& p) {
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const auto& u = p[i];
        const auto& v = p[(i + 1) % p.size()];
        a += u[0] * v[1] - v[0] * u[1];
    }
    return a / 2;
}

// Even-odd test: a ray runs to the right of the point, and each edge it crosses flips the answer.
// For (0.5, 0.5) in the unit square only the edge at x = 1 lies to the right, so one flip means
// inside. The straddle check comes before the division and rules out horizontal edges, whose
// divisor would be zero. An empty polygon gives false.
bool Inside(const Polygon& p, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        if ((p[i][1] > y) != (p[j][1] > y) && x < (p[j][0] - p[i][0]) * (y - p[i][1]) / (p[j][1] - p[i][1]) + p[i][0])
            in = !in;
    return in;
}

// Treats the polygons as a union, whatever their winding: a point inside one of them counts, even
// where several overlap.
bool InsideAny(const std::vector<Polygon>& polys, double x, double y) {
    for (const Polygon& p : polys)
        if (Inside(p, x, y)) return true;
    return false;
}

/// True when two edges that are not neighbours cross.
bool SelfIntersects(const Polygon& p) {
    // Positive when b lies to the left of the line from o to a, negative to the right, zero on it.
    auto cross = [](std::array<double, 2> o, std::array<double, 2> a, std::array<double, 2> b) {
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
    };
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j) {
            // The first and last edges meet at point 0, so they are neighbours although their
            // indices are far apart.
            if (i == 0 && j == n - 1) continue;
            const auto &a = p[i], &b = p[(i + 1) % n], &c = p[j], &d = p[(j + 1) % n];
            const double d1 = cross(a, b, c), d2 = cross(a, b, d), d3 = cross(c, d, a), d4 = cross(c, d, b);
            // Each edge must have the other's ends strictly on opposite sides. Edges that only
            // touch, or lie along the same line, do not count as crossing.
            if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
        }
    return false;
}

/// Share of the pixels of a box that lie in exactly one of the two shapes.
double Difference(const std::vector<Polygon>& a, const std::vector<Polygon>& b) {
    // The share is taken of the points covered by either shape, not of the whole box, so empty
    // space does not water it down: 45 differing points out of 300 covered give 0.15. Two empty
    // shapes give 0.
    int differ = 0, any = 0;
    for (double y = -0.5; y < 4.0; y += 0.04)
        for (double x = -2.5; x < 2.5; x += 0.04) {
            const bool ia = InsideAny(a, x, y), ib = InsideAny(b, x, y);
            any += ia || ib;
            differ += ia != ib;
        }
    return any == 0 ? 0 : static_cast<double>(differ) / any;
}

/// Bone origins and the lowest drawn point of a skeleton sampled at a moment of an animation.
struct Sampled {
    // In the skeleton's own bone order, so samples of the same data can be compared index by
    // index.
    std::vector<engine::Vec2> bones;
    float lowest = 0;
};

// Uses a new skeleton each time, so no sample depends on an earlier one. The pose starts as the
// setup pose and the animation is sampled into it. World transforms are updated after the pose is
// applied, because the bone origins and bounds are read from the result.
Sampled Sample(const std::shared_ptr<const engine::SkeletonData>& data, const engine::Animation& anim, float time) {
    engine::Skeleton sk(data);
    engine::Pose pose = data->setup;
    anim.Sample(data->setup, time, pose);
    sk.ApplyPose(pose);
    sk.UpdateWorldTransforms();
    Sampled out;
    for (const engine::Bone& b : sk.Bones()) out.bones.push_back(b.world.Apply({0, 0}));
    out.lowest = sk.Bounds().y;
    return out;
}

// The largest move of a single bone, not a sum, so limits on it are in world units and do not
// depend on the number of bones. Both samples must come from the same skeleton.
float Distance(const Sampled& a, const Sampled& b) {
    float d = 0;
    for (size_t i = 0; i < a.bones.size(); ++i)
        d = std::max(d, std::hypot(a.bones[i].x - b.bones[i].x, a.bones[i].y - b.bones[i].y));
    return d;
}

const std::vector<std::string> MAIN_CHARACTERS{"Boy", "BaseChar", "BaseChar_Girl", "BaseChar_McFriend"};

TEST(CharacterBake, EveryCharacterAndTheHandBakeIntoSkeletonsTheEngineLoads) {
    BakeContext ctx = Context("char-bake");
    BakeCharacters(ctx);
    const std::vector<std::string> names = RigNames(ctx);
    for (const std::string& want : MAIN_CHARACTERS)
        EXPECT_NE(std::find(names.begin(), names.end(), want), names.end()) << want;
    EXPECT_GE(names.size(), MAIN_CHARACTERS.size() + 3); // extra figures and the hand
    EXPECT_GE(LoadRig(ctx, "Boy").skins.size(), 3u);
    EXPECT_GE(LoadRig(ctx, "BaseChar").skins.size(), 3u);

    // Covers pose, lose, win, before-lose and raw requests. The p2 entries share the pose "wave",
    // so the end of the lose reaction can be compared with the plain pose animation.
    const std::vector<AnimRequest> anims{
        {"z-s1-05-1-p1", "stand", AnimRequest::Kind::Pose},
        {"z-s1-05-1-p2", "wave", AnimRequest::Kind::Pose},
        {"z-s1-05-1-p2-lose", "wave", AnimRequest::Kind::Lose},
        {"z-s1-05-1-p2-win", "wave", AnimRequest::Kind::Win},
        {"z-s1-01-1-before-lose", "stand", AnimRequest::Kind::BeforeLose},
        {"z-s1-05-1-p0", "arms-up", AnimRequest::Kind::Raw},
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Rig rig = LoadRig(ctx, name);
        const bool hand = name == "Hand";
        // The hand comes from BakeCharacters above with its own animations, so it is loaded from
        // there; the other rigs are baked here with the requested list.
        const std::string res = hand ? "Skeletons/Hand" : BakeSkeleton(ctx, rig, "Test_" + name, anims);
        if (!hand) {
            EXPECT_EQ(res, "Skeletons/Test_" + name);
        }

        // Starts after the baking, so the lines it holds come from loading the skeleton.
        engine::LogCapture log;
        const auto data = engine::SkeletonJson::Load(ReadJson(ctx.outDir / (res + ".json")), res);
        ASSERT_NE(data, nullptr) << (log.Lines().empty() ? "" : log.Lines().front());
        EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
        EXPECT_TRUE(data->HasSkin("skin-none"));
        // shop skins repaint some parts; the others fall back to the default skin
        for (const RigSkin& skin : rig.skins) {
            engine::Skeleton sk(data);
            ASSERT_TRUE(sk.SetSkin("skin-" + skin.name)) << skin.name;
            // Counts slots whose region name starts with the skin's name and a slash. The count
            // must be above zero and below the number of slots: with 12 slots, 1 to 11 pass.
            size_t repainted = 0;
            for (size_t i = 0; i < sk.Slots().size(); ++i) {
                const int att = sk.Slots()[i].attachment;
                ASSERT_GE(att, 0) << data->slots[i].name;
                const std::string& region =
                    data->regionNames[static_cast<size_t>(data->attachments[static_cast<size_t>(att)].region)];
                repainted += region.rfind(skin.name + "/", 0) == 0;
            }
            EXPECT_GT(repainted, 0u) << skin.name;
            EXPECT_LT(repainted, sk.Slots().size()) << skin.name;
        }
        if (hand) {
            EXPECT_TRUE(data->HasAnimation("anim-Tap"));
            EXPECT_TRUE(data->HasAnimation("anim-move"));
        } else {
            for (const AnimRequest& a : anims) EXPECT_TRUE(data->HasAnimation(a.name)) << a.name;
        }

        // the atlas is beside it and has every region the skeleton names
        EXPECT_EQ(data->atlasPath, "Skeletons/" + name + ".atlas");
        const nlohmann::json atlas = ReadJson(ctx.outDir / (data->atlasPath + ".json"));
        EXPECT_TRUE(fs::exists(ctx.outDir / "Skeletons" / atlas["image"].get<std::string>()));
        for (const std::string& region : data->regionNames) EXPECT_TRUE(atlas["regions"].contains(region)) << region;

        if (hand) continue;
        // loops join up, the wrong-pose reaction ends in its pose, and the feet stay down except in the hop
        const engine::Animation* still = data->GetAnimation("z-s1-05-1-p2");
        // First moment of the plain "wave" animation, the pose in which the lose reaction has to
        // end.
        const Sampled rest = Sample(data, *still, 0);
        for (const AnimRequest& a : anims) {
            SCOPED_TRACE(a.name);
            const engine::Animation* anim = data->GetAnimation(a.name);
            const Sampled first = Sample(data, *anim, 0), last = Sample(data, *anim, anim->duration);
            EXPECT_GT(anim->duration, 0.3f);
            EXPECT_LT(Distance(first, last), 1e-3f);
            if (a.kind == AnimRequest::Kind::Lose) {
                EXPECT_LT(Distance(last, rest), 1e-3f);
            }
            // The win animation hops, so it is held to the joined loop and the minimum length
            // only.
            if (a.kind == AnimRequest::Kind::Win) continue;
            bool moves = false;
            // Looks between the two ends, which are already known to match. The lowest point may
            // not drop more than 0.01 below its start, and a single bone moving more than 0.005 is
            // enough to count as motion.
            for (float t = 0; t < anim->duration; t += 0.05f) {
                const Sampled now = Sample(data, *anim, t);
                EXPECT_GT(now.lowest, first.lowest - 0.01f) << "at " << t;
                moves = moves || Distance(now, first) > 0.005f;
            }
            // Checks both ways: a raw pose must hold still, and the other kinds reaching this line
            // must move.
            EXPECT_EQ(moves, a.kind != AnimRequest::Kind::Raw);
        }

        // the engine puts the bones where the baker's own posing (silhouettes, previews) does
        engine::Skeleton sk(data);
        const engine::Animation* wave = data->GetAnimation("z-s1-05-1-p2");
        engine::Pose pose = data->setup;
        wave->Sample(data->setup, 0.0f, pose);
        sk.ApplyPose(pose);
        sk.UpdateWorldTransforms();
        // One transform for each bone in the rig's order. The skeleton's order may differ, so the
        // loop below finds each bone by name before comparing origins.
        const std::vector<Affine> expect = rig.Pose(rig.poses.at("wave"));
        for (size_t i = 0; i < rig.bones.size(); ++i) {
            const int b = data->FindBone(rig.bones[i].name);
            ASSERT_GE(b, 0);
            const engine::Vec2 at = sk.Bones()[static_cast<size_t>(b)].world.Apply({0, 0});
            EXPECT_NEAR(at.x, expect[i].tx, 1e-3) << rig.bones[i].name;
            EXPECT_NEAR(at.y, expect[i].ty, 1e-3) << rig.bones[i].name;
        }
    }
}

TEST(CharacterBake, FiguresAreAboutThreeUnitsTallWithTheirFeetAtTheRoot) {
    const BakeContext ctx = Context("char-size");
    for (const std::string& name : RigNames(ctx)) {
        if (name == "Hand") continue;
        SCOPED_TRACE(name);
        const Rig rig = LoadRig(ctx, name);
        const PoseBox box = PoseBounds(rig, rig.poses.at("stand"));
        // The lowest point may be 0.06 off the ground either way, the height must lie between 2.6
        // and 3.2, and the middle may be 0.3 off the root.
        EXPECT_NEAR(box.minY, 0.0, 0.06);
        EXPECT_GE(box.maxY - box.minY, 2.6);
        EXPECT_LE(box.maxY - box.minY, 3.2);
        EXPECT_NEAR((box.minX + box.maxX) / 2, 0.0, 0.3);
        // no pose sinks into the ground or leaves the playing width
        for (const auto& [poseName, pose] : rig.poses) {
            const PoseBox b = PoseBounds(rig, pose);
            EXPECT_GT(b.minY, -0.06) << poseName;
            // and only the leaps leave it
            const bool leap = poseName == "jump" || poseName == "superhero" || poseName == "reach-up";
            EXPECT_TRUE(leap || b.minY < 0.06) << poseName << " floats at " << b.minY;
            EXPECT_GT(b.minX, -2.6) << poseName;
            EXPECT_LT(b.maxX, 2.6) << poseName;
            EXPECT_LT(b.maxY, 3.6) << poseName;
        }
    }
}

TEST(CharacterBake, SilhouetteIsOneValidShapeCoveringEveryPartOfItsPose) {
    const BakeContext ctx = Context("char-sil");
    const Rig rig = LoadRig(ctx, "BaseChar_Girl");
    EXPECT_GE(rig.poses.size(), 24u);
    for (const auto& [poseName, pose] : rig.poses) {
        SCOPED_TRACE(poseName);
        const std::vector<Polygon> sil = PoseSilhouette(rig, pose, 0.05);
        ASSERT_FALSE(sil.empty());
        for (const Polygon& p : sil) {
            EXPECT_GE(p.size(), 3u);
            EXPECT_GT(SignedArea(p), 0.0); // counter-clockwise
            EXPECT_FALSE(SelfIntersects(p));
        }
        const std::vector<Affine> world = rig.Pose(pose);
        // A part's centre is given in its bone's space, so it goes through that bone's posed
        // transform before it is looked up in the outline.
        for (const RigPart& part : rig.parts) {
            const auto c = world[static_cast<size_t>(rig.BoneIndex(part.bone))].Apply(part.cx, part.cy);
            EXPECT_TRUE(InsideAny(sil, c[0], c[1])) << part.name;
        }
        // the grown shape reaches past the drawn one by the growth on every side
        const PoseBox tight = PoseBounds(rig, pose);
        // Starts inside out, with minimums huge and maximums hugely negative, so that the first
        // point sets all four sides.
        PoseBox grown{1e9, 1e9, -1e9, -1e9};
        for (const Polygon& p : sil)
            for (const auto& v : p) {
                grown.minX = std::min(grown.minX, v[0]);
                grown.maxX = std::max(grown.maxX, v[0]);
                grown.minY = std::min(grown.minY, v[1]);
                grown.maxY = std::max(grown.maxY, v[1]);
            }
        // The growth matches the 0.05 passed to PoseSilhouette: a drawn left edge at -0.80 should
        // become -0.85, give or take 0.01.
        EXPECT_NEAR(tight.minX - grown.minX, 0.05, 0.01);
        EXPECT_NEAR(grown.maxY - tight.maxY, 0.05, 0.01);
    }
}

TEST(CharacterBake, DifferentPosesGiveDifferentSilhouettes) {
    const BakeContext ctx = Context("char-diff");
    const Rig rig = LoadRig(ctx, "Boy");
    const auto stand = PoseSilhouette(rig, rig.poses.at("stand"), 0.05);
    // The same pose built twice must give the same shape, so the differences measured below come
    // from the poses themselves.
    EXPECT_LT(Difference(stand, PoseSilhouette(rig, rig.poses.at("stand"), 0.05)), 1e-9);
    for (const char* other : {"arms-up", "wave", "kick", "sit"}) {
        SCOPED_TRACE(other);
        EXPECT_GT(Difference(stand, PoseSilhouette(rig, rig.poses.at(other), 0.05)), 0.12);
    }
}

/// The silhouette as a coarse bitmap (0.04 units a cell) over the box every pose fits in.
std::vector<bool> Raster(const std::vector<Polygon>& polys) {
    // Cells are pushed row by row from the same start with the same steps, so bitmaps have equal
    // length and index k means the same spot in each.
    std::vector<bool> cells;
    for (double y = -0.3; y < 3.6; y += 0.04)
        for (double x = -2.8; x < 2.8; x += 0.04) cells.push_back(InsideAny(polys, x, y));
    return cells;
}

// A silhouette puzzle needs every pose to read differently from every other one.
TEST(CharacterBake, EveryLibraryPoseHasItsOwnSilhouette) {
    const BakeContext ctx = Context("char-distinct");
    for (const char* name : {"Boy", "BaseChar_Girl"}) {
        SCOPED_TRACE(name);
        const Rig rig = LoadRig(ctx, name);
        std::vector<std::pair<std::string, std::vector<bool>>> shapes;
        // Each pose is turned into a bitmap once, because the pairs grow quickly: 24 poses make
        // 276 comparisons, which then only compare bits.
        for (const auto& [poseName, pose] : rig.poses)
            shapes.emplace_back(poseName, Raster(PoseSilhouette(rig, pose, 0.05)));
        for (size_t i = 0; i < shapes.size(); ++i)
            for (size_t j = i + 1; j < shapes.size(); ++j) {
                size_t differ = 0, any = 0;
                for (size_t k = 0; k < shapes[i].second.size(); ++k) {
                    any += shapes[i].second[k] || shapes[j].second[k];
                    differ += shapes[i].second[k] != shapes[j].second[k];
                }
                // Measured against the cells that either pose covers: 70 differing cells out of
                // 1000 give 0.07, which is not enough, as the share must be greater.
                const double share = static_cast<double>(differ) / static_cast<double>(any);
                EXPECT_GT(share, 0.07) << shapes[i].first << " and " << shapes[j].first << " look alike";
            }
    }
}

TEST(CharacterBake, BadPoseNameNamesTheFileAndField) {
    BakeContext ctx = Context("char-bad");
    const Rig rig = LoadRig(ctx, "Boy");
    try {
        // The pose name is not in the library, so this must throw. The message must also carry the
        // name of the animation that asked for it, since the field names only the pose.
        BakeSkeleton(ctx, rig, "Bad", {{"z-s1-02-1-p1", "moonwalk", AnimRequest::Kind::Pose}});
        FAIL() << "no error";
    } catch (const BakeError& e) {
        EXPECT_EQ(e.file, "characters/Boy.json");
        EXPECT_EQ(e.field, "poses.moonwalk");
        EXPECT_NE(std::string(e.what()).find("z-s1-02-1-p1"), std::string::npos) << e.what();
    }
    // The error has to come before the skeleton file is written, so a failed bake leaves no file
    // that could be loaded later.
    EXPECT_FALSE(fs::exists(ctx.outDir / "Skeletons" / "Bad.json"));

    // a rig's own animation naming a pose it lacks is caught when the rig is read
    const fs::path content = FreshFolder("char-bad-src") / "content";
    fs::create_directories(content / "characters");
    fs::copy(CONTENT / "characters" / "Poses.json", content / "characters" / "Poses.json");
    nlohmann::json hand = ReadJson(CONTENT / "characters" / "Hand.json");
    // Key 1 is the one changed, which is why the expected field ends in keys[1].pose.
    hand["animations"]["anim-Tap"]["keys"][1]["pose"] = "squash";
    std::ofstream(content / "characters" / "Hand.json") << hand.dump(1);
    BakeContext bad;
    bad.contentDir = content;
    // Only named, not created: the error is expected from LoadRig, before anything is baked.
    bad.outDir = content.parent_path() / "data";
    try {
        (void)LoadRig(bad, "Hand");
        FAIL() << "no error";
    } catch (const BakeError& e) {
        EXPECT_EQ(e.file, "characters/Hand.json");
        EXPECT_EQ(e.field, "animations.anim-Tap.keys[1].pose");
    }
}

} // namespace
} // namespace figura::test
