/*
 * Exercises how a single service per type is looked up, created, guarded against duplicates and
 * refused once it has gone. Lookups go through a scene, either one passed to Instance or the
 * shared home scene, and the answer then lives in statics of the type. Those statics outlive a
 * test's own scene, so the fixture resets them on both sides of a test. A service that is
 * destroyed marks its type as quitting, and Instance then returns null until the statics are
 * reset.
 */
#include "game/model/SingletonServices.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/services/Bridge.h"
#include "support/FrameTime.h"

#include <gtest/gtest.h>

#include <memory>

using namespace figura;
using engine::Scene;

namespace figura {

struct TestService : SingletonServices<TestService> {
    // Shared by all instances, while awakeRuns belongs to one, so a second service that got
    // through would show here as 2.
    static inline int servicesAwoken = 0; // past the duplicate check
    int awakeRuns = 0;
    void Awake() override {
        SingletonServices::Awake();
        // The base Awake has to run before this question. Returning here keeps a duplicate out of
        // both counters.
        if (IsDuplicate()) return;
        ++awakeRuns;
        ++servicesAwoken;
    }
};

} // namespace figura

namespace {

using figura::test::DT;
// Compared as a whole line, so it holds the type name with its namespace.
constexpr const char* QUIT_WARNING = "[Singleton] Instance 'figura::TestService' already destroyed on application "
                                     "quit. Won't create again - returning null.";

class SingletonServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        SingletonServices<TestService>::ResetStatics();
        TestService::servicesAwoken = 0;
    }
    void TearDown() override {
        // The home scene is shared between tests too. A leftover one would spoil the test that
        // expects none.
        SingletonServicesScene::Set(nullptr);
        SingletonServices<TestService>::ResetStatics();
    }
};

} // namespace

TEST_F(SingletonServicesTest, FindsTheLiveServiceOrCreatesOneThroughTheScene) {
    struct Case {
        const char* name;
        bool placed; // a service object is in the scene already
    };
    for (const Case c : {Case{"found", true}, Case{"created", false}}) {
        // The Clear that ends the first round leaves the type quitting. Without this reset the
        // "created" round would get null.
        SingletonServices<TestService>::ResetStatics();
        Scene scene;
        TestService* placed = nullptr;
        if (c.placed) placed = &scene.CreateObject("Services").AddComponent<TestService>();
        scene.Tick(DT);
        if (placed) {
            ASSERT_EQ(SingletonServices<TestService>::Instance(scene), placed) << c.name;
        }
        // In the "created" round this call makes the service. No tick follows before awakeRuns is
        // read, so Awake must already have run inside Instance.
        TestService* s = SingletonServices<TestService>::Instance(scene);
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(s->awakeRuns, 1) << c.name << ": awake before first use";
        // The owner's name tells the two paths apart: a found service keeps its object, a created
        // one sits on an object named after the type, without the namespace.
        EXPECT_EQ(s->Owner().Name(), c.placed ? "Services" : "TestService") << c.name;
        EXPECT_EQ(scene.FindObjectsOfType<TestService>().size(), 1u) << c.name;
        for (int i = 0; i < 10; ++i) scene.Tick(DT);
        EXPECT_EQ(SingletonServices<TestService>::Instance(scene), s) << c.name << ": kept for the run";
        EXPECT_FALSE(SingletonServices<TestService>::IsApplicationQuitting());
        scene.Clear();
        EXPECT_TRUE(SingletonServices<TestService>::IsApplicationQuitting());
    }
}

TEST_F(SingletonServicesTest, DuplicateDestroysItsWholeObject) {
    Scene scene;
    auto& first = scene.CreateObject("A").AddComponent<TestService>();
    scene.Tick(DT);
    engine::GameObject& second = scene.CreateObject("B");
    // The child shows that the object goes with everything below it, not just the extra component.
    engine::GameObject& child = scene.CreateObject("BChild", &second);
    auto& dup = second.AddComponent<TestService>();
    // References are taken before the tick because the objects are gone after it, and a reference
    // can still be asked whether it is valid.
    const engine::ObjectRef secondRef = second.Ref();
    const engine::ObjectRef childRef = child.Ref();
    (void)dup;
    scene.Tick(DT);
    EXPECT_EQ(TestService::servicesAwoken, 1);
    EXPECT_FALSE(secondRef.IsValid());
    EXPECT_FALSE(childRef.IsValid());
    EXPECT_EQ(SingletonServices<TestService>::Instance(scene), &first);
    EXPECT_FALSE(SingletonServices<TestService>::IsApplicationQuitting()) << "a duplicate going is not quitting";
}

TEST_F(SingletonServicesTest, AfterTheServiceIsDestroyedInstanceWarnsAndCreatesNone) {
    Scene scene;
    SingletonServicesScene::Set(&scene);
    TestService* s = SingletonServices<TestService>::Instance();
    ASSERT_NE(s, nullptr);
    scene.Destroy(s->Owner());
    scene.Tick(DT);
    // Capturing starts after the destruction, so the two lines counted below belong to the two
    // Instance calls: the warning repeats with each call.
    engine::LogCapture log;
    EXPECT_EQ(SingletonServices<TestService>::Instance(), nullptr);
    EXPECT_EQ(SingletonServices<TestService>::Instance(scene), nullptr);
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0], QUIT_WARNING);
    EXPECT_EQ(scene.FindObjectOfType<TestService>(), nullptr);
}

TEST_F(SingletonServicesTest, WithoutAScenePlainInstanceIsNullWithOneLine) {
    engine::LogCapture log;
    EXPECT_EQ(SingletonServices<TestService>::Instance(), nullptr);
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(SingletonServicesTest, TheBridgeAndTheServicesShareOneHomeSceneThatGoesWithItsScene) {
    auto scene = std::make_unique<Scene>();
    Bridge::SetHomeScene(scene.get());
    EXPECT_EQ(SingletonServicesScene::Get(), scene.get());
    TestService* s = SingletonServices<TestService>::Instance();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(&s->GetScene(), scene.get());

    scene.reset();
    EXPECT_EQ(SingletonServicesScene::Get(), nullptr) << "a destroyed scene is never handed out";
    // Clears what the service left in the statics when its scene went, so the null below comes
    // from the missing scene and not from the quitting state.
    SingletonServices<TestService>::ResetStatics();
    engine::LogCapture log;
    EXPECT_EQ(SingletonServices<TestService>::Instance(), nullptr);
    EXPECT_EQ(log.Count("asked for before a scene was set"), 1u);
}
