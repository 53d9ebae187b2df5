/*
 * Checks the order in which a Scene wakes, starts, updates and destroys its objects, along with
 * fixed steps, reparenting and the notices sent to systems. The lifecycle tests attach a Journal,
 * tick the scene by hand and compare the shared string vector with the expected sequence. That
 * vector is declared before the scene, so it is destroyed later and outlives the journals pointing
 * at it. Frames pass only through Tick, which lets a test separate what a call does at once from
 * what waits for the next frame.
 */
#include "engine/core/Scene.h"

#include "engine/core/Log.h"
#include "support/FrameTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace figura::engine;

namespace {

/// Writes every lifecycle call into a shared journal as "name:Call".
struct Journal : Component {
    std::vector<std::string>* log = nullptr;
    std::string tag;
    Journal(std::vector<std::string>* l, std::string t) : log(l), tag(std::move(t)) {}
    void Note(const char* what) { log->push_back(tag + ":" + what); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

// Returns v.size() when the entry is missing, so a call that never happened sorts after every real
// one and fails the "less than" checks.
size_t IndexOf(const std::vector<std::string>& v, const std::string& s) {
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == s) return i;
    return v.size();
}

using figura::test::DT;

} // namespace

TEST(Scene, CreationPassRunsBeforeStartPassBeforeFirstUpdate) {
    std::vector<std::string> log;
    Scene scene;
    GameObject& a = scene.CreateObject("a");
    a.AddComponent<Journal>(&log, "a");
    GameObject& b = scene.CreateObject("b", &a);
    b.AddComponent<Journal>(&log, "b");
    scene.Tick(DT);
    const size_t lastAwake = std::max(IndexOf(log, "a:Awake"), IndexOf(log, "b:Awake"));
    const size_t firstStart = std::min(IndexOf(log, "a:Start"), IndexOf(log, "b:Start"));
    const size_t firstUpdate = std::min(IndexOf(log, "a:Update"), IndexOf(log, "b:Update"));
    // Stops here if either Awake is missing, since the maximum would then equal log.size().
    ASSERT_LT(lastAwake, log.size());
    EXPECT_LT(lastAwake, firstStart);
    // A missing Start turns the maximum into log.size(), which firstUpdate can't exceed, so this
    // fails as well.
    EXPECT_LT(std::max(IndexOf(log, "a:Start"), IndexOf(log, "b:Start")), firstUpdate);
    EXPECT_LT(firstUpdate, log.size());
}

TEST(Scene, ObjectMadeLaterIsAwakeAtOnceAndStartsBeforeItsFirstUpdate) {
    std::vector<std::string> log;
    Scene scene;
    scene.Tick(DT);
    GameObject& late = scene.CreateObject("late");
    late.AddComponent<Journal>(&log, "late");
    // Awaken runs Awake and OnEnable without a tick; Start is left for the next Tick, just ahead
    // of Update.
    scene.Awaken(late);
    EXPECT_EQ(log, (std::vector<std::string>{"late:Awake", "late:OnEnable"}));
    scene.Tick(DT);
    EXPECT_EQ(log, (std::vector<std::string>{"late:Awake", "late:OnEnable", "late:Start", "late:Update"}));
}

TEST(Scene, InactiveObjectWakesOnFirstActivation) {
    std::vector<std::string> log;
    Scene scene;
    GameObject& o = scene.CreateObject("o");
    o.AddComponent<Journal>(&log, "o");
    // Deactivated before the first tick, so even Awake is held back until SetActive(true), which
    // then runs it on the spot.
    o.SetActive(false);
    scene.Tick(DT);
    EXPECT_TRUE(log.empty());
    o.SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"o:Awake", "o:OnEnable"}));
    scene.Tick(DT);
    EXPECT_EQ(log.back(), "o:Update");
}

TEST(Scene, DestroyDeactivatesAtOnceAndFreesAtEndOfFrame) {
    std::vector<std::string> log;
    Scene scene;
    GameObject& parent = scene.CreateObject("parent");
    GameObject& child = scene.CreateObject("child", &parent);
    child.AddComponent<Journal>(&log, "child");
    scene.Tick(DT);
    ObjectRef ref = child.Ref();
    const ObjectId id = child.Id();
    // Drops the start-up entries so that the comparisons below hold only what the destruction
    // causes.
    log.clear();
    // Destroying the parent takes the child with it: OnDisable comes now, while OnDestroy and the
    // release of the memory wait for the next tick.
    scene.Destroy(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"child:OnDisable"}));
    EXPECT_FALSE(ref.IsValid());       // reads as none at once
    EXPECT_NE(scene.Get(id), nullptr); // memory still there this frame
    scene.Tick(DT);
    EXPECT_EQ(log, (std::vector<std::string>{"child:OnDisable", "child:OnDestroy"}));
    EXPECT_EQ(scene.Get(id), nullptr);
    // a new object in the same slot does not revive the old handle
    GameObject& other = scene.CreateObject("other");
    EXPECT_FALSE(ref.IsValid());
    EXPECT_TRUE(other.Ref().IsValid());
}

TEST(Scene, DestroyedComponentGetsNoMoreUpdates) {
    std::vector<std::string> log;
    Scene scene;
    GameObject& o = scene.CreateObject("o");
    auto& j = o.AddComponent<Journal>(&log, "o");
    scene.Tick(DT);
    ComponentRef<Journal> ref(&j);
    scene.Destroy(j);
    // Cleared after Destroy, so the final list shows just the next tick: OnDestroy and no Update.
    log.clear();
    scene.Tick(DT);
    EXPECT_EQ(log, (std::vector<std::string>{"o:OnDestroy"}));
    // The handle was taken while the component lived and now reads null; the plain reference j
    // must not be used after this tick.
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(o.GetComponent<Journal>(), nullptr);
}

TEST(Scene, FixedStepCountFollowsGameTimeOverUnevenFrames) {
    struct Counter : Component {
        int fixed = 0;
        void FixedUpdate() override { ++fixed; }
    };
    // Fifty steps a second means 0.02 s each, and time left over carries into the next frame. The
    // uneven case reaches 0.005, 0.105, 0.106, 0.14 and 0.2 s, giving 0, 5, 5, 7 and 10 steps in
    // total.
    struct Case {
        std::vector<float> frames;
        int steps;
    };
    const Case cases[] = {
        {std::vector<float>(60, 1.0f / 60.0f), 50},   // one second at 60 fps
        {std::vector<float>(30, 1.0f / 30.0f), 50},   // one second at 30 fps
        {std::vector<float>(144, 1.0f / 144.0f), 50}, // one second at 144 fps
        {{0.005f, 0.1f, 0.001f, 0.034f, 0.06f}, 10},  // 0.2 s in uneven frames
        {{0.019f}, 0},
        {{0.019f, 0.001f}, 1},
    };
    for (const Case& c : cases) {
        // A new scene for each case keeps leftover time from leaking into the next one.
        Scene scene;
        auto& counter = scene.CreateObject("c").AddComponent<Counter>();
        for (float dt : c.frames) scene.Tick(dt);
        EXPECT_EQ(counter.fixed, c.steps) << "frames: " << c.frames.size();
    }
}

TEST(Scene, ReparentKeepsWorldPose) {
    Scene scene;
    GameObject& a = scene.CreateObject("a");
    a.transform.SetLocalPosition({10, 0});
    a.transform.SetLocalRotation(90);
    a.transform.SetLocalScale({2, 2});
    GameObject& b = scene.CreateObject("b");
    b.transform.SetLocalPosition({10, 4});
    // With true the world pose stays and the local one is recomputed: the offset (0, 4) turned
    // back by 90 degrees is (4, 0), and divided by the scale 2 it is (2, 0).
    b.SetParent(&a, true);
    EXPECT_NEAR(b.transform.Position().x, 10, 1e-4);
    EXPECT_NEAR(b.transform.Position().y, 4, 1e-4);
    EXPECT_NEAR(b.transform.LocalPosition().x, 2, 1e-4);
    EXPECT_NEAR(b.transform.LocalPosition().y, 0, 1e-4);
    // Moving the parent now carries b along: local (2, 0) scaled and turned gives (0, 4) from the
    // new origin.
    a.transform.SetLocalPosition({0, 0});
    EXPECT_NEAR(b.transform.Position().x, 0, 1e-4);
    EXPECT_NEAR(b.transform.Position().y, 4, 1e-4);
    EXPECT_EQ(scene.FindPath("a/b"), &b);
    EXPECT_EQ(b.Path(), "a/b");
}

TEST(Scene, SystemsSeeDestroyedObjects) {
    struct Watcher : SceneSystem {
        std::vector<std::string> seen;
        void OnObjectDestroyed(GameObject& o) override { seen.push_back(o.Name()); }
    };
    Scene scene;
    auto& w = scene.AddSystem<Watcher>();
    EXPECT_EQ(scene.GetSystem<Watcher>(), &w);
    GameObject& p = scene.CreateObject("p");
    scene.CreateObject("c", &p);
    scene.Tick(DT);
    scene.Destroy(p);
    // Children are reported before their parent, and already during Destroy, without another tick.
    EXPECT_EQ(w.seen, (std::vector<std::string>{"c", "p"}));
}
