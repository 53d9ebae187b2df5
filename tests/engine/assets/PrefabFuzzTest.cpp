/*
 * Damages a valid description at random, builds it, fires the event lists of the parts that came
 * out and ticks the scene, to show that no damage crashes the game and that the log lines say
 * where they come from. RandomValue supplies the replacements, and Mutate picks the places. Both
 * draw from one generator with a fixed seed, so each run makes the same sequence of damage and a
 * failing round can be repeated.
 */
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/EventList.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace figura::engine;

namespace {

// Holds fields of many kinds, single values, references, lists and an event list, so that damage
// can reach the reader of each kind.
struct Part : Component {
    int n = 0;
    float f = 0;
    bool b = false;
    std::string s;
    Vec2 v;
    Color c;
    ObjectRef ref;
    ComponentRef<Part> peer;
    std::vector<ObjectRef> refs;
    std::vector<int> ints;
    EventList events;
    // The operations do nothing; what matters is that their arguments are read and passed on.
    void Op() {}
    void OpInt(int) {}
    void OpObj(GameObject*) {}
    static void RegisterBindings(ComponentBindings<Part>& b) {
        b.Field<&Part::n>("n").Field<&Part::f>("f").Field<&Part::b>("b").Field<&Part::s>("s").Field<&Part::v>("v");
        b.Field<&Part::c>("c").Field<&Part::ref>("ref").Field<&Part::peer>("peer").Field<&Part::refs>("refs");
        b.Field<&Part::ints>("ints").Field<&Part::events>("events");
        b.Operation<&Part::Op>("Op").Operation<&Part::OpInt>("OpInt").Operation<&Part::OpObj>("OpObj");
    }
};

// Valid as it stands, with each path leading to an existing object, so faults come from the
// mutations.
const char* SEED_DESCRIPTION = R"({"version":1,"name":"Seed","root":{"name":"Root","position":[1,2],"rotation":30,
  "scale":[1,1],"tag":"Char","layer":"Draggable","active":true,
  "components":[{"type":"Part","enabled":true,"fields":{"n":3,"f":0.5,"b":true,"s":"x","v":[1,2],"c":"#ff8800",
    "ref":"A","peer":"A/B","refs":["A","A/B","."],"ints":[1,2,3],
    "events":[{"target":"A","component":"Part","operation":"OpInt","arg":2},
              {"target":"A/B","component":"Part","operation":"OpObj","arg":"A"},
              {"target":".","component":"Part","operation":"Op"}]}}],
  "children":[{"name":"A","components":[{"type":"Part"}],"children":[{"name":"B","components":[{"type":"Part"}]}]}]}})";

/// Replacement values of every JSON kind, including hostile ones.
Json RandomValue(std::mt19937& rng) {
    switch (rng() % 12) {
    case 0: return nullptr;
    case 1: return true;
    // Gives -1000 to 999. The cast comes before the subtraction because the generator's values are
    // unsigned and would wrap below zero.
    case 2: return static_cast<int>(rng() % 2000) - 1000;
    case 3: return 1e300;
    case 4: return -0.0;
    case 5: return "A/B/../../C";
    // These bytes are not valid UTF-8, which the JSON library by default refuses to write out with
    // an exception, so a message that quotes the value has to cope with them.
    case 6: return std::string("\xff\xfe bad utf8");
    case 7: return Json::array({1, "two", nullptr});
    case 8: return Json::object({{"target", 5}});
    case 9: return "";
    case 10: return Json::array();
    default: return "/Root(Clone)/A";
    }
}

// Follows one random path down the tree and makes one change at its end. Scalars and empty
// containers are replaced outright, which also keeps the modulo below from dividing by zero.
void Mutate(Json& j, std::mt19937& rng, int depth = 0) {
    if (j.is_object() && !j.empty()) {
        auto it = j.begin();
        std::advance(it, rng() % j.size());
        // Replaces in 1 of 4 cases, erases in 3/4 * 1/9 = 1/12 and goes deeper in the remaining
        // 2/3. Past depth 6 it always replaces, which bounds the recursion.
        if (rng() % 4 == 0 || depth > 6) *it = RandomValue(rng);
        else if (rng() % 9 == 0) j.erase(it);
        else Mutate(*it, rng, depth + 1);
    } else if (j.is_array() && !j.empty()) {
        const size_t i = rng() % j.size();
        if (rng() % 4 == 0 || depth > 6) j[i] = RandomValue(rng);
        else if (rng() % 7 == 0) j.push_back(j[i]);
        else Mutate(j[i], rng, depth + 1);
    } else {
        j = RandomValue(rng);
    }
}

} // namespace

TEST(PrefabFuzz, MutatedDescriptionsNeverCrashAndLogTheirFaults) {
    ComponentRegistry registry;
    registry.Register<Part>("Part");
    const Json seed = Json::parse(SEED_DESCRIPTION);
    std::mt19937 rng(1234);
    Log::SetStderr(false);
    int logged = 0;
    for (int round = 0; round < 400; ++round) {
        // Starts again from the intact description, so damage does not pile up over the rounds.
        Json j = seed;
        const int mutations = 1 + static_cast<int>(rng() % 4);
        for (int m = 0; m < mutations; ++m) Mutate(j, rng);
        Scene scene;
        LogCapture cap;
        GameObject* root = Prefab::Build(scene, registry, nullptr, j, "Fuzz/Desc", nullptr, true);
        // Damage can leave no root at all, and then there is nothing to invoke.
        if (root)
            for (Part* p : scene.FindObjectsOfType<Part>(true)) p->events.Invoke();
        for (int i = 0; i < 3; ++i) scene.Tick(1.0f / 60.0f);
        // A mutation can put back an equal value, such as true for true, so only descriptions that
        // really differ are counted.
        if (j != seed && !cap.Lines().empty()) ++logged;
        for (const std::string& line : cap.Lines())
            EXPECT_TRUE(line.find("Fuzz/Desc") != std::string::npos || line.find("event list") != std::string::npos ||
                        line.find("non-finite") != std::string::npos)
                << line;
    }
    Log::SetStderr(true);
    EXPECT_GT(logged, 200); // most mutations are faults that must be reported
}
