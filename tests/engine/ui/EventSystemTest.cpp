/*
 * Sends pointer events through Input and checks what the event system makes of them: which object
 * lies under the pointer, whether a press belongs to the interface, and which button or toggle
 * responds. Injected events are handled in the next scene tick, so a press and its release are
 * given separate frames. The tests build their boxes first and then call Start, which wakes the
 * canvas and runs one frame before the first press.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "support/FrameTime.h"

#include <gtest/gtest.h>

namespace figura::engine {
namespace {

using figura::test::DT;

// 540x960 screen, reference 1080x1920: one canvas unit is half a pixel
struct UiFixture : ::testing::Test {
    // Must stay the first member: the three below are initialised from it, in the order of
    // declaration.
    Scene scene;
    Input& input = scene.AddSystem<Input>();
    EventSystem& events = scene.AddSystem<EventSystem>();
    GameObject& root = scene.CreateObject("Canvas");

    UiFixture() {
        root.AddComponent<Canvas>();
        root.AddComponent<RectTransform>();
    }
    /// A box of `size` units centred at `centre` units from the canvas centre, with a graphic.
    GameObject& Box(const char* name, Vec2 centre, Vec2 size, GameObject* parent = nullptr) {
        // Without a parent the box goes straight under the canvas. Siblings made later lie above
        // earlier ones, and children above their parent, which decides who is hit first.
        GameObject& o = scene.CreateObject(name, parent ? parent : &root);
        auto& r = o.AddComponent<RectTransform>();
        r.anchoredPosition = centre;
        r.sizeDelta = size;
        o.AddComponent<Graphic>();
        return o;
    }
    void Start() {
        scene.Awaken(root);
        scene.Tick(DT);
    }
    void Tap(Vec2 at, Vec2 releaseAt) {
        input.InjectPointer(PointerAction::Down, at.x, at.y);
        scene.Tick(DT);
        // The move comes before the release in the same frame, so the pointer is already at its
        // new place when the button is let go.
        input.InjectPointer(PointerAction::Move, releaseAt.x, releaseAt.y);
        input.InjectPointer(PointerAction::Up, releaseAt.x, releaseAt.y);
        scene.Tick(DT);
    }
};

TEST_F(UiFixture, PressAndReleaseOnButtonClicksAndIsOverUi) {
    GameObject& b = Box("Play", {0.0f, 0.0f}, {300.0f, 120.0f}); // 150x60 px around (270, 480)
    auto& button = b.AddComponent<Button>();
    int clicks = 0;
    button.listeners.Add([&] { ++clicks; });
    Start();

    input.InjectPointer(PointerAction::Down, 270.0f, 480.0f);
    scene.Tick(DT);
    EXPECT_TRUE(events.PointerDownOverUI()) << "the world must not see this press";
    EXPECT_TRUE(events.IsPointerOverUI());
    EXPECT_TRUE(button.IsPressed());
    EXPECT_EQ(clicks, 0);
    // A release two pixels off still falls inside the 150x60 box and counts as a click.
    input.InjectPointer(PointerAction::Up, 272.0f, 482.0f);
    scene.Tick(DT);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(events.PointerDownOverUI());
    EXPECT_FALSE(button.IsPressed());

    // a press away from the button is not over the interface and clicks nothing
    Tap({20.0f, 20.0f}, {20.0f, 20.0f});
    EXPECT_EQ(clicks, 1);
    // Tap ends with a release, after which the flag would be false in either case. The press is
    // therefore made on its own and the flag read before letting go.
    input.InjectPointer(PointerAction::Down, 20.0f, 20.0f);
    scene.Tick(DT);
    EXPECT_FALSE(events.PointerDownOverUI());
    input.InjectPointer(PointerAction::Up, 20.0f, 20.0f);
    scene.Tick(DT);
}

TEST_F(UiFixture, ClickNeedsReleaseOverTheSameButtonAndInteractable) {
    auto& a = Box("A", {0.0f, 0.0f}, {300.0f, 120.0f}).AddComponent<Button>();
    auto& b = Box("B", {0.0f, 400.0f}, {300.0f, 120.0f}).AddComponent<Button>();
    int ca = 0, cb = 0;
    a.listeners.Add([&] { ++ca; });
    b.listeners.Add([&] { ++cb; });
    Start();
    Tap({270.0f, 480.0f}, {270.0f, 380.0f}); // press A, release over B
    EXPECT_EQ(ca + cb, 0);
    // The same tap is made with the flag off and then on again, so the flag is the only difference
    // between 0 and 1 clicks.
    a.interactable = false;
    Tap({270.0f, 480.0f}, {270.0f, 480.0f});
    EXPECT_EQ(ca, 0);
    a.interactable = true;
    Tap({270.0f, 480.0f}, {270.0f, 480.0f});
    EXPECT_EQ(ca, 1);
}

TEST_F(UiFixture, CanvasGroupBlocksRaycastsFalseLetsTheRayThrough) {
    auto& below = Box("Below", {0.0f, 0.0f}, {400.0f, 400.0f}).AddComponent<Button>();
    GameObject& panel = Box("Panel", {0.0f, 0.0f}, {600.0f, 600.0f});
    panel.SetLayer(Layers::DONT_DRAW);
    auto& group = panel.AddComponent<CanvasGroup>();
    Box("PanelChild", {0.0f, 0.0f}, {100.0f, 100.0f}, &panel);
    int clicks = 0;
    below.listeners.Add([&] { ++clicks; });
    Start();

    const auto& blocked = events.RaycastAll({270.0f, 480.0f});
    // The child, the panel and the button below; the canvas object itself has no graphic and is
    // not listed. The panel counts although its layer is DONT_DRAW, so an undrawn panel can still
    // block.
    ASSERT_EQ(blocked.size(), 3u);
    EXPECT_EQ(blocked[0].object->Name(), "PanelChild"); // top first
    EXPECT_EQ(blocked[1].object->Layer(), Layers::DONT_DRAW);
    Tap({270.0f, 480.0f}, {270.0f, 480.0f});
    EXPECT_EQ(clicks, 0);

    // The group speaks for its whole subtree: the panel and its child both drop out of the ray.
    group.blocksRaycasts = false;
    scene.Tick(DT);
    const auto& through = events.RaycastAll({270.0f, 480.0f});
    ASSERT_EQ(through.size(), 1u);
    EXPECT_EQ(through[0].object->Name(), "Below");
    Tap({270.0f, 480.0f}, {270.0f, 480.0f});
    EXPECT_EQ(clicks, 1);

    // an interactable=false group still swallows the press but clicks nothing
    group.blocksRaycasts = true;
    group.interactable = false;
    // Adding 100 tells the two buttons apart: a click on the panel would give 101 and one that
    // fell through to the button below would give 2.
    panel.AddComponent<Button>().listeners.Add([&] { clicks += 100; });
    Tap({270.0f, 480.0f}, {270.0f, 480.0f});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiFixture, RayRespectsCanvasOrderRaycastTargetAndInactiveObjects) {
    GameObject& low = Box("Low", {0.0f, 0.0f}, {200.0f, 200.0f});
    GameObject& top = scene.CreateObject("Top");
    top.AddComponent<Canvas>().sortOrder = 5;
    GameObject& high = Box("High", {0.0f, 0.0f}, {200.0f, 200.0f}, &top);
    // Made after "Low" under the same canvas, so it lies above it and would win the later raycasts
    // if it were a target.
    GameObject& ghost = Box("Ghost", {0.0f, 0.0f}, {200.0f, 200.0f});
    ghost.GetComponent<Graphic>()->raycastTarget = false;
    // "Top" is a root of its own, and Start wakes only the main canvas.
    scene.Awaken(top);
    Start();
    EXPECT_EQ(events.Raycast({270.0f, 480.0f}).object, &high);
    high.SetActive(false);
    scene.Tick(DT);
    EXPECT_EQ(events.Raycast({270.0f, 480.0f}).object, &low);
    // "High" is shown again but its canvas now sorts below the main one, so "Low" wins by order
    // and not because its rival is hidden.
    top.GetComponent<Canvas>()->sortOrder = -1;
    high.SetActive(true);
    scene.Tick(DT);
    EXPECT_EQ(events.Raycast({270.0f, 480.0f}).object, &low);
}

TEST_F(UiFixture, ToggleFlipsAndNotifies) {
    auto& t = Box("Music", {0.0f, 0.0f}, {200.0f, 200.0f}).AddComponent<Toggle>();
    // Set before a listener is added, so the log begins with the first tap: on to off, then off to
    // on.
    t.isOn = true;
    std::vector<bool> seen;
    t.listeners.Add([&](bool on) { seen.push_back(on); });
    Start();
    Tap({270.0f, 480.0f}, {270.0f, 480.0f});
    Tap({270.0f, 480.0f}, {270.0f, 480.0f});
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    // The second argument turns the notification off, so the log stays at two entries.
    t.SetIsOn(false, false);
    EXPECT_EQ(seen.size(), 2u);
}

} // namespace
} // namespace figura::engine
