/*
 * Checks the loading of skeleton JSON from three sides: a valid sample is read into the right
 * values, damaged copies are refused with a precise message, and randomly edited copies either
 * fail with an error or give data that can be played and drawn. Parse hands back data or an error
 * text, while Load and LoadText give null and log one line. The tests start from the sample
 * document and edit a copy, apart from one that feeds in truncated text.
 */
#include "engine/skeleton/SkeletonJson.h"

#include "engine/core/Log.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonTestData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>
#include <string>

namespace figura::engine {
namespace {

using nlohmann::json;

TEST(SkeletonJson, ReadsTheSampleFile) {
    auto r = SkeletonJson::Parse(test::ArmSkeletonJson(), "Skeletons/arm");
    ASSERT_TRUE(r.data) << r.error;
    const SkeletonData& d = *r.data;
    EXPECT_EQ(d.bones.size(), 4u);
    // The file lists hand first and root second, so finding root at index 0 shows that loading
    // reorders the bones.
    EXPECT_EQ(d.bones[0].name, "root"); // parents first
    EXPECT_EQ(d.slots.size(), 3u);
    EXPECT_EQ(d.skins.size(), 2u);
    EXPECT_EQ(d.skins[static_cast<size_t>(d.defaultSkin)].name, "default");
    EXPECT_EQ(d.atlasPath, "Skeletons/arm");
    // The idle clip gives no duration in the file; the 1 s comes from its last key.
    EXPECT_FLOAT_EQ(d.GetAnimation("idle")->duration, 1.0f);
    EXPECT_FLOAT_EQ(d.Mix(d.FindAnimation("pose-a"), d.FindAnimation("pose-b")), 0.5f);
    // Mixes have a direction: only pose-a to pose-b is listed, so the way back falls to the
    // default of 0.2.
    EXPECT_FLOAT_EQ(d.Mix(d.FindAnimation("pose-b"), d.FindAnimation("pose-a")), 0.2f);
}

// The edit is a plain function pointer, so the lambdas in the table cannot capture anything.
struct BadCase {
    const char* what;
    void (*mutate)(json&);
    const char* expected; // part of the error
};

const BadCase BAD_CASES[] = {
    {"no version", [](json& j) { j.erase("version"); }, "version: missing"},
    {"future version", [](json& j) { j["version"] = 7; }, "version: 7 is not supported"},
    {"unknown parent", [](json& j) { j["bones"][2]["parent"] = "sholder"; },
     "bones[2] \"upper\": parent \"sholder\" not found"},
    {"cycle", [](json& j) { j["bones"][1]["parent"] = "hand"; }, "cycle in the bone hierarchy"},
    {"duplicate bone", [](json& j) { j["bones"][0]["name"] = "root"; }, "a bone of this name exists already"},
    {"slot on missing bone", [](json& j) { j["slots"][1]["bone"] = "neck"; },
     "slots[1] \"head\": bone \"neck\" not found"},
    {"mesh index out of range", [](json& j) { j["skins"]["default"]["arm"]["arm"]["triangles"][2] = 3; },
     "attachment \"arm\": triangle index 2 is out of range"},
    {"mesh weight to missing bone", [](json& j) { j["skins"]["default"]["arm"]["arm"]["weights"][0][0][0] = "elbow"; },
     "weights[0]: bone \"elbow\" not found"},
    {"mesh weights not summing to one", [](json& j) { j["skins"]["default"]["arm"]["arm"]["weights"][1][0][3] = 0.9; },
     "weights[1]: weights sum to"},
    {"mesh weights count", [](json& j) { j["skins"]["default"]["arm"]["arm"]["weights"].erase(2); },
     "\"weights\" must have one list per vertex"},
    {"keys out of order", [](json& j) { j["animations"]["idle"]["bones"]["upper"]["rotate"][1]["time"] = 0; },
     "animations \"idle\" bone \"upper\" rotate[1]: key time 0.000000 is not after"},
    {"unknown slot attachment", [](json& j) { j["slots"][0]["attachment"] = "torso"; },
     "slots[0] \"body\": attachment \"torso\" is in no skin for this slot"},
    {"unknown timeline attachment",
     [](json& j) { j["animations"]["blink"]["slots"]["head"]["attachment"][0]["name"] = "body"; },
     "attachment[0]: attachment \"body\" is in no skin for this slot"},
    {"skin on missing slot", [](json& j) { j["skins"]["skin-red"]["tail"] = json::object(); },
     "skins \"skin-red\" slot \"tail\": slot \"tail\" not found"},
    {"undeclared event", [](json& j) { j["animations"]["walk"]["events"][0]["name"] = "jump"; },
     "event \"jump\" is not declared"},
    {"not finite", [](json& j) { j["bones"][1]["x"] = "ten"; }, "\"x\" must be a number"},
    {"timeline for missing bone", [](json& j) { j["animations"]["idle"]["bones"]["tail"] = json::object(); },
     "bone \"tail\" not found"},
    {"bad curve", [](json& j) { j["animations"]["walk"]["bones"]["upper"]["rotate"][0]["curve"] = "wobbly"; },
     "\"curve\" must be"},
    {"draw order incomplete", [](json& j) { j["animations"]["shrug"]["drawOrder"][0]["order"] = json::array({"arm"}); },
     "must list every slot once"},
    {"mix of missing animation", [](json& j) { j["mixes"][0]["to"] = "pose-c"; },
     "mixes[0]: animation \"pose-c\" not found"},
    {"not an object", [](json& j) { j = json::array(); }, "expected an object"},
};

TEST(SkeletonJson, BadDataNamesTheFileAndTheItemAndLoadsNothing) {
    for (const BadCase& c : BAD_CASES) {
        json j = test::ArmSkeletonJson();
        c.mutate(j);
        // A new capture per case keeps the line count from including earlier cases.
        LogCapture log;
        EXPECT_EQ(SkeletonJson::Load(j, "Skeletons/arm"), nullptr) << c.what;
        // This has to be an assert, since the checks below read the first line. A failure ends the
        // whole test, so later cases are not run.
        ASSERT_EQ(log.Lines().size(), 1u) << c.what;
        EXPECT_NE(log.Lines()[0].find("Skeletons/arm: "), std::string::npos) << c.what << ": " << log.Lines()[0];
        EXPECT_NE(log.Lines()[0].find(c.expected), std::string::npos) << c.what << ": " << log.Lines()[0];
        EXPECT_NE(log.Lines()[0].find("skeleton not loaded"), std::string::npos) << c.what;
    }
}

TEST(SkeletonJson, BrokenTextIsOneLine) {
    LogCapture log;
    EXPECT_EQ(SkeletonJson::LoadText("{\"version\": 1, \"bones\": [", "Skeletons/broken"), nullptr);
    EXPECT_EQ(log.Count("Skeletons/broken: not valid JSON"), 1u);
}

// Walks every value of the document so a mutation can pick one.
void Collect(json& j, std::vector<json*>& out) {
    // The node goes in before its children, so the list is never empty and the root itself can be
    // picked. The pointers lead into the live document and hold only until it is edited.
    out.push_back(&j);
    if (j.is_object() || j.is_array())
        for (auto& v : j) Collect(v, out);
}

// Makes one random edit in place. The nodes are collected anew on each call because the previous
// edit may have moved or removed some. An edit that does not suit the picked value leaves the
// document as it was.
void Mutate(json& root, std::mt19937& rng) {
    std::vector<json*> nodes;
    Collect(root, nodes);
    json& n = *nodes[std::uniform_int_distribution<size_t>(0, nodes.size() - 1)(rng)];
    // A mix of wrong types, extreme numbers, names that exist but may not fit the place, and
    // arrays shaped like a triangle or a weight entry.
    const json replacements[] = {json(),
                                 json(-1),
                                 json(0),
                                 json(1e30),
                                 json(65536),
                                 json(0.5),
                                 json("root"),
                                 json("head-closed"),
                                 json(""),
                                 json::array(),
                                 json::object(),
                                 json(true),
                                 json::array({0, 1, 2}),
                                 json::array({"lower", 0, 0, 1})};
    switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
    case 0: n = replacements[std::uniform_int_distribution<size_t>(0, std::size(replacements) - 1)(rng)]; break;
    // Removes a random element from an array, or the first key from an object.
    case 1:
        if (n.is_array() && !n.empty()) n.erase(std::uniform_int_distribution<size_t>(0, n.size() - 1)(rng));
        else if (n.is_object() && !n.empty()) n.erase(n.begin());
        break;
    // Repeats an array's first element at its end, which can create duplicate names or one list
    // too many. Numbers change sign and size: 10 becomes -29, and 0 becomes 1.
    case 2:
        if (n.is_array() && !n.empty()) n.push_back(n[0]);
        else if (n.is_number()) n = n.get<double>() * -3.0 + 1.0;
        break;
    // Small nudges that keep the type: a name gains a letter and stops matching, and a triangle
    // index of 2 becomes 3, just past the last vertex.
    default:
        if (n.is_string()) n = n.get<std::string>() + "x";
        else if (n.is_number_integer()) n = n.get<long long>() + 1;
        break;
    }
}

TEST(SkeletonJson, MutatedFilesNeverCrashAndWhatLoadsCanPlay) {
    // The fixed seed repeats the same sequence on each run. The distributions are not specified
    // exactly by the standard, so another standard library may produce other edits.
    std::mt19937 rng(20240611);
    const json base = test::ArmSkeletonJson();
    int loaded = 0;
    Log::SetStderr(false);
    for (int i = 0; i < 500; ++i) {
        json j = base;
        const int edits = std::uniform_int_distribution<int>(1, 4)(rng);
        for (int k = 0; k < edits; ++k) Mutate(j, rng);
        auto r = SkeletonJson::Parse(j, "fuzz");
        if (!r.data) {
            EXPECT_FALSE(r.error.empty());
            continue;
        }
        ++loaded;
        // anything that loads must pose, play every animation and draw without faults
        Skeleton sk(r.data);
        AnimationState st(r.data);
        for (const SkinData& s : r.data->skins) sk.SetSkin(s.name);
        for (size_t a = 0; a < r.data->animations.size(); ++a) {
            st.SetAnimation(0, static_cast<int>(a), a % 2 == 0);
            // The next clip is queued behind the current one, wrapping to the first after the
            // last. With no animations the loop body does not run, so the modulo never divides by
            // zero.
            st.AddAnimation(0, static_cast<int>((a + 1) % r.data->animations.size()), false, 0.0f);
            // Four steps of 0.3 s make 1.2 s, longer than any clip in the unedited sample, in
            // strides that can jump over several keys at once.
            for (int f = 0; f < 4; ++f) {
                st.Update(0.3f);
                st.Apply(sk);
                sk.UpdateWorldTransforms();
            }
        }
        SkeletonGeometry g;
        sk.BuildGeometry(g, Mat23{}, {});
        // An index past the vertices would make a renderer read outside the buffer.
        for (uint32_t idx : g.indices) ASSERT_LT(idx, g.vertices.size());
        (void)sk.Bounds();
    }
    Log::SetStderr(true);
    // Without this the test could pass with nearly all documents refused and playback hardly
    // tried.
    EXPECT_GT(loaded, 20); // the mutations leave enough valid files to exercise playback
}

} // namespace
} // namespace figura::engine
