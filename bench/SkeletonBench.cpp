/*
 * Times the animation of sixty skeletons that are all in the middle of a cross-fade. MakeCharacter
 * writes a synthetic skeleton as JSON and loads it once; the characters share that constant data,
 * while each has its own pose, animation state and geometry buffer. A frame depends on its order:
 * the state advances, is applied to the skeleton, the world transforms follow from that pose, and
 * the geometry is built from the transforms.
 */
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonJson.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

using figura::engine::AnimationState;
using figura::engine::Mat23;
using figura::engine::Skeleton;
using figura::engine::SkeletonData;
using figura::engine::SkeletonGeometry;
using figura::engine::SkeletonJson;
using nlohmann::json;

// 25 bones in a branching chain, 30 slots (regions and a few weighted meshes), two animations keying
// every bone, so a cross-fade samples and blends the whole pose.
std::shared_ptr<const SkeletonData> MakeCharacter() {
    // The description is put together in the loader's own JSON form, so the benchmark needs no
    // content file.
    json j;
    j["version"] = 1;
    j["defaultMix"] = 0.3;
    for (int b = 0; b < 25; ++b) {
        json bone{{"name", "b" + std::to_string(b)}, {"x", 4.0}, {"rotation", 5.0 * b}, {"length", 4}};
        // Bones 1 to 4 form a chain, and later ones hang on (b - 1) / 2: bones 5 and 6 on bone 2,
        // bone 24 on bone 11. The parent's index is lower than the child's in both cases, so a
        // parent is listed before its children.
        if (b > 0) bone["parent"] = "b" + std::to_string(b < 5 ? b - 1 : (b - 1) / 2);
        j["bones"].push_back(bone);
    }
    json skin = json::object();
    for (int s = 0; s < 30; ++s) {
        const std::string name = "s" + std::to_string(s);
        // There are more slots than bones, so slots 25 to 29 wrap round to bones 0 to 4.
        const std::string bone = "b" + std::to_string(s % 25);
        j["slots"].push_back({{"name", name}, {"bone", bone}, {"attachment", name}});
        // True for slots 5, 11, 17, 23 and 29, which gives five meshes and 25 regions.
        if (s % 6 == 5) {
            const std::string other = "b" + std::to_string((s + 1) % 25);
            json weights = json::array();
            // Each of the 8 mesh vertices is bound to two bones at weight 0.5, so its weights add
            // up to 1.
            for (int v = 0; v < 8; ++v)
                weights.push_back(json::array({json::array({bone, v, 1, 0.5}), json::array({other, v, -1, 0.5})}));
            json uvs = json::array(), tris = json::array();
            for (int v = 0; v < 8; ++v) uvs.insert(uvs.end(), {v / 8.0, (v % 2) * 1.0});
            // Triangles run as a strip: the last, t = 5, uses vertices 5, 6 and 7, the highest
            // index there is.
            for (int t = 0; t < 6; ++t) tris.insert(tris.end(), {t, t + 1, t + 2});
            skin[name][name] = {{"type", "mesh"}, {"uvs", uvs}, {"triangles", tris}, {"weights", weights}};
        } else {
            skin[name][name] = {{"width", 6}, {"height", 10}, {"rotation", 90}};
        }
    }
    j["skins"]["default"] = skin;
    for (const char* anim : {"walk", "wave"}) {
        json bones = json::object();
        for (int b = 0; b < 25; ++b) {
            json keys = json::array();
            // Keys lie at 0, 0.25, 0.5, 0.75 and 1 s. k is even at both ends, so the rotation ends
            // on the value it began with and loops without a jump.
            for (int k = 0; k < 5; ++k)
                keys.push_back({{"time", k * 0.25},
                                {"value", (k % 2 ? 15.0 : -15.0) * (anim[1] == 'a' ? 1 : 2)},
                                {"curve", json::array({0.3, 0, 0.7, 1})}});
            bones["b" + std::to_string(b)]["rotate"] = keys;
            bones["b" + std::to_string(b)]["translate"] =
                json::array({{{"time", 0}, {"x", 0}, {"y", 0}}, {{"time", 1}, {"x", 1}, {"y", 2}}});
        }
        j["animations"][anim]["bones"] = bones;
    }
    return SkeletonJson::Load(j, "bench");
}

struct Character {
    Skeleton skeleton;
    AnimationState state;
    SkeletonGeometry geometry;
    explicit Character(const std::shared_ptr<const SkeletonData>& d) : skeleton(d), state(d) {}
};

// One frame of 60 characters, each cross-fading between two animations: update, pose, world transforms,
// triangle lists.
void BM_SixtySkeletonsMixedFrame(benchmark::State& st) {
    const auto data = MakeCharacter();
    std::vector<std::unique_ptr<Character>> chars;
    for (int i = 0; i < 60; ++i) {
        chars.push_back(std::make_unique<Character>(data));
        chars.back()->state.SetAnimation(0, "walk", true);
        // Moves the first animation on by 0 to 0.3 s, depending on the character, so that they do
        // not all stand at the same time.
        chars.back()->state.Update(0.05f * static_cast<float>(i % 7));
        // Set on the same track as the walk, so it fades in over it. Current(0) below is then this
        // new entry, which is why its mix time is set only after this call.
        chars.back()->state.SetAnimation(0, "wave", true);
        chars.back()->state.Current(0)->mixDuration = 1e9f; // keep every skeleton mixing for the whole run
    }
    // Scales by 0.01 and then moves by (1, 2): the skeleton point (100, 50) lands on (2, 2.5).
    const Mat23 toWorld = Mat23::FromTRS({1, 2}, 0, {0.01f, 0.01f});
    size_t vertices = 0;
    for (auto _ : st) {
        // Reset per frame, so the counter at the end reports one frame's vertices and not the sum
        // of the run.
        vertices = 0;
        for (auto& c : chars) {
            c->state.Update(1.0f / 60.0f);
            c->state.Apply(c->skeleton);
            c->skeleton.UpdateWorldTransforms();
            c->geometry.Clear();
            c->skeleton.BuildGeometry(c->geometry, toWorld, {});
            vertices += c->geometry.vertices.size();
        }
        benchmark::DoNotOptimize(vertices);
    }
    st.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_SixtySkeletonsMixedFrame)->Unit(benchmark::kMicrosecond);

} // namespace
