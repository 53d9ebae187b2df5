/*
 * Builds small object trees from JSON descriptions and checks the configured fields, the calls an
 * event list makes and the log lines that bad entries cause. Recorder stands at both ends of an
 * event list: Finish invokes the list, and the operations it reaches append to the calls of the
 * Recorder they run on, which the tests then read. The type has to be registered before a build,
 * and a LogCapture has to exist before the step whose lines it counts.
 */
#include "engine/assets/EventList.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace figura::engine;

namespace {

// The field defaults are neither zero nor empty where a test may need to tell a kept default from
// a cleared value.
struct Recorder : Component {
    // One entry per operation run on this component, with its argument after a colon, in the order
    // of the calls.
    std::vector<std::string> calls;
    int count = 3;
    float speed = 1.5f;
    std::string label = "none";
    ObjectRef other;
    EventList onDone;

    void Ping() { calls.push_back("Ping"); }
    void SetCount(int v) { calls.push_back("SetCount:" + std::to_string(v)); }
    void Say(const std::string& s) { calls.push_back("Say:" + s); }
    void Toggle(bool b) { calls.push_back(std::string("Toggle:") + (b ? "1" : "0")); }
    // A null object is recorded as "none", so a call without an object shows up in the list and
    // does not crash.
    void Point(GameObject* o) { calls.push_back("Point:" + (o ? o->Name() : std::string("none"))); }
    void Finish() { onDone.Invoke(); }

    // The calls are bound as State, not as a Field: a description that tries to set them is
    // refused, yet they can still be written out for inspection.
    static void RegisterBindings(ComponentBindings<Recorder>& b) {
        b.Field<&Recorder::count>("count")
            .Field<&Recorder::speed>("speed")
            .Field<&Recorder::label>("label")
            .Field<&Recorder::other>("other")
            .Field<&Recorder::onDone>("onDone")
            .State<&Recorder::calls>("calls")
            .Operation<&Recorder::Ping>("Ping")
            .Operation<&Recorder::SetCount>("SetCount")
            .Operation<&Recorder::Say>("Say")
            .Operation<&Recorder::Toggle>("Toggle")
            .Operation<&Recorder::Point>("Point")
            .Operation<&Recorder::Finish>("Finish");
    }
};

struct Fixture : ::testing::Test {
    Scene scene;
    ComponentRegistry registry;
    // Runs before each test, so each one starts with its own empty scene and a registry that knows
    // Recorder.
    void SetUp() override { registry.Register<Recorder>("Recorder"); }
    GameObject* Build(const Json& j) { return Prefab::Build(scene, registry, nullptr, j, "Test/Desc", nullptr, true); }
};

} // namespace

// The root's "other" names a child that comes later in the same description, so references can be
// resolved only once the whole tree exists.
TEST_F(Fixture, DescriptionBuildsObjectsWithCloneNameAndConfiguredFields) {
    const Json j = Json::parse(R"({"version":1,"name":"Thing","root":{
        "position":[1,2], "tag":"Char", "layer":"Draggable",
        "components":[{"type":"Recorder","fields":{"count":7,"label":"hi","other":"Kid"}}],
        "children":[{"name":"Kid","components":[{"type":"Recorder"}]}]}})");
    GameObject* root = Build(j);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name(), "Thing(Clone)");
    EXPECT_EQ(root->Tag(), "Char");
    // The layer is given by name in the description and read back as its number.
    EXPECT_EQ(root->Layer(), 8);
    auto* r = root->GetComponent<Recorder>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->count, 7);
    EXPECT_EQ(r->label, "hi");
    EXPECT_FLOAT_EQ(r->speed, 1.5f); // default kept
    ASSERT_TRUE(r->other.IsValid());
    EXPECT_EQ(r->other->Name(), "Kid");
}

// Paths start at the object that carries the list: "A" is its child and "." is the object itself,
// both as target and as object argument. So Say lands on the root, and Point on A receives
// Root(Clone). The order is checked per receiver, as each Recorder keeps its own calls.
TEST_F(Fixture, EventListCallsRegisteredOperationsInOrderWithArguments) {
    const Json j = Json::parse(R"({"version":1,"root":{"name":"Root",
        "components":[{"type":"Recorder","fields":{"onDone":[
            {"target":"A","component":"Recorder","operation":"Ping"},
            {"target":"A","component":"Recorder","operation":"SetCount","arg":4},
            {"target":".","component":"Recorder","operation":"Say","arg":"yo"},
            {"target":"A","component":"Recorder","operation":"Toggle","arg":true},
            {"target":"A","component":"Recorder","operation":"Point","arg":"."}]}}],
        "children":[{"name":"A","components":[{"type":"Recorder"}]}]}})");
    GameObject* root = Build(j);
    ASSERT_NE(root, nullptr);
    auto* r = root->GetComponent<Recorder>();
    r->Finish();
    auto* a = root->FindChild("A")->GetComponent<Recorder>();
    EXPECT_EQ(a->calls, (std::vector<std::string>{"Ping", "SetCount:4", "Toggle:1", "Point:Root(Clone)"}));
    EXPECT_EQ(r->calls, (std::vector<std::string>{"Say:yo"}));
}

// The target exists while the list is built and is destroyed afterwards. No tick runs in between,
// so the call must be skipped as soon as Destroy returns, with one log line, and the entry after
// it must still run.
TEST_F(Fixture, EventListSkipsCallWhoseTargetIsGone) {
    const Json j = Json::parse(R"({"version":1,"root":{"name":"Root",
        "components":[{"type":"Recorder","fields":{"onDone":[
            {"target":"A","component":"Recorder","operation":"Ping"},
            {"target":".","component":"Recorder","operation":"Ping"}]}}],
        "children":[{"name":"A","components":[{"type":"Recorder"}]}]}})");
    GameObject* root = Build(j);
    scene.Destroy(*root->FindChild("A"));
    LogCapture cap;
    root->GetComponent<Recorder>()->Finish();
    EXPECT_EQ(root->GetComponent<Recorder>()->calls, (std::vector<std::string>{"Ping"}));
    EXPECT_EQ(cap.Count("is gone"), 1u);
}

// Each case puts one faulty component in front of a sound Recorder and allows exactly one log
// line, so a fault may neither be reported twice nor stop the component that follows.
TEST_F(Fixture, BadEntriesGiveOneLineNamingFileAndFieldAndTheRestLoads) {
    struct Case {
        const char* desc;
        const char* expect;
    };
    // The paths in the expected texts count from zero: components[0] is the faulty component and
    // onDone[0] its first entry. 1e30 is a number but does not fit an int, so it gets a different
    // message from "seven". The target "x" does not exist either, but the faulty operation or
    // argument must be the only thing reported.
    const Case cases[] = {
        {R"({"type":"Nope"})", "Test/Desc: root.components[0].type: unknown component \"Nope\""},
        {R"({"type":"Recorder","fields":{"count":"seven"}})",
         "root.components[0].fields.count: expected a whole number"},
        {R"({"type":"Recorder","fields":{"count":1e30}})", "root.components[0].fields.count: number out of range"},
        {R"({"type":"Recorder","fields":{"bogus":1}})", "\"bogus\" is not a configured field of Recorder"},
        {R"({"type":"Recorder","fields":{"calls":[]}})", "\"calls\" is not a configured field"},
        {R"({"type":"Recorder","fields":{"onDone":[{"target":"x","component":"Recorder","operation":"Fly"}]}})",
         "onDone[0].operation: \"Fly\" is not an operation of Recorder"},
        {R"({"type":"Recorder","fields":{"onDone":[{"target":"x","component":"Recorder","operation":"SetCount"}]}})",
         "onDone[0].arg: missing argument"},
        {R"({"type":"Recorder","fields":{"other":"Missing/Path"}})", "fields.other: no object \"Missing/Path\""},
        {R"({"type":"Recorder","fields":{"speed":[1]}})", "fields.speed: expected a number"},
    };
    for (const Case& c : cases) {
        // The case is spliced in as text, giving "components":[<case>,{"type":"Recorder"}].
        const Json j = Json::parse(std::string(R"({"version":1,"root":{"name":"R","components":[)") + c.desc +
                                   R"(,{"type":"Recorder"}]}})");
        LogCapture cap;
        GameObject* root = Build(j);
        ASSERT_NE(root, nullptr) << c.desc;
        // The first line is read only when there is one; indexing an empty list would break the
        // test in the very case it should explain.
        EXPECT_TRUE(cap.Contains(c.expect)) << c.desc << "\n got: " << (cap.Lines().empty() ? "" : cap.Lines()[0]);
        EXPECT_EQ(cap.Lines().size(), 1u) << c.desc;
        EXPECT_NE(root->GetComponent<Recorder>(), nullptr) << c.desc; // the rest still loads
    }
}

TEST_F(Fixture, FieldsCanBeWrittenOutForInspection) {
    const Json j =
        Json::parse(R"({"version":1,"root":{"name":"R","components":[{"type":"Recorder","fields":{"count":9}}]}})");
    GameObject* root = Build(j);
    const ComponentTypeInfo* info = registry.Find("Recorder");
    ASSERT_NE(info, nullptr);
    auto* r = root->GetComponent<Recorder>();
    r->Ping();
    EXPECT_EQ(info->Field("count")->write(*r), Json(9));
    // Looked up in the same way as a configured field, although it is bound as State.
    EXPECT_EQ(info->Field("calls")->write(*r), Json::parse(R"(["Ping"])"));
    // Compares pointers: looking up by name and by instance must lead to the same type entry.
    EXPECT_EQ(registry.TypeOf(*r), info);
}
