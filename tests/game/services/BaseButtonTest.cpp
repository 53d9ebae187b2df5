/*
 * Tests a button's press effect: a press scales the button to a percentage of its own size and
 * back, and only then runs the action. Build makes the screen from JSON, in which a click on the
 * Button calls ButtonClick on the BaseButton, and its completion callback calls Run on the
 * screen's Counter. The tests press, run frames and compare the number of runs and the scale.
 * Build has to come first, since it registers the components and sets the pointers the helpers
 * use.
 */
#include "game/services/BaseButton.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiComponents.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace figura {
namespace {

using namespace engine;

struct Counter : Component {
    int runs = 0;
    void Run() { ++runs; }
    // The JSON callbacks find the operation by this name, so it has to match the text in Build.
    static void RegisterBindings(ComponentBindings<Counter>& b) { b.Operation<&Counter::Run>("Run"); }
};

constexpr float DT = 1.0f / 60.0f;

/// A screen with one button whose press effect runs Counter.Run on the screen.
class PressEffect : public ::testing::Test {
protected:
    void Build(float percent) {
        registry.Register<Counter>("Counter");
        registry.Register<BaseButton>("BaseButton");
        RegisterUiComponents(registry);
        scene.AddSystem<TweenSystem>();
        // Doubled braces come out of fmt as single ones; the lone pair after percentScale takes
        // the argument. The target "." is the screen itself and "Button" is its child.
        const auto description = nlohmann::json::parse(fmt::format(R"({{
          "version": 1,
          "root": {{"name": "Screen", "components": [{{"type": "Counter"}}],
            "children": [{{"name": "Button", "scale": [2, 2], "components": [
              {{"type": "BaseButton", "fields": {{"percentScale": {}, "isSound": false, "completedAnimCallback": [
                {{"target": ".", "component": "Counter", "operation": "Run"}}]}}}},
              {{"type": "Button", "fields": {{"onClick": [
                {{"target": "Button", "component": "BaseButton", "operation": "ButtonClick"}}]}}}}]}}]}}}})",
                                                                   percent));
        screen = Prefab::Build(scene, registry, nullptr, description, "Screen", nullptr, false);
        ASSERT_NE(screen, nullptr);
        scene.Tick(DT);
        button = screen->FindChild("Button");
    }
    int Runs() { return screen->GetComponent<Counter>()->runs; }
    void Press() { button->GetComponent<Button>()->Click(); }
    /// Runs `seconds` of frames; returns the smallest and largest x scale seen.
    std::pair<float, float> Run(float seconds) {
        // Both extremes start from the scale before the first frame, so a button that does not
        // move returns its own size twice.
        float lo = button->transform.LocalScale().x, hi = lo;
        for (float t = 0.0f; t < seconds; t += DT) {
            scene.Tick(DT);
            lo = std::min(lo, button->transform.LocalScale().x);
            hi = std::max(hi, button->transform.LocalScale().x);
        }
        return {lo, hi};
    }

    ComponentRegistry registry;
    Scene scene;
    GameObject* screen = nullptr;
    GameObject* button = nullptr;
};

TEST_F(PressEffect, TwoTapsWithinTheEffectRunTheActionOnceAfterItEnds) {
    Build(110.0f);
    Press();
    Run(0.05f);
    Press(); // during the effect: ignored
    EXPECT_EQ(Runs(), 0) << "the action waits for the effect";
    const auto [lo, hi] = Run(0.2f);
    EXPECT_EQ(Runs(), 1);
    // The button's own scale is 2, so 110 percent peaks at 2 x 1.1 = 2.2. The scale is read once a
    // frame and can miss the exact peak, hence the tolerance.
    EXPECT_NEAR(hi, 2.2f, 0.03f) << "peaks at percentScale of the button's own scale";
    EXPECT_NEAR(button->transform.LocalScale().x, 2.0f, 1e-4f);
    Press();
    Run(0.2f);
    EXPECT_EQ(Runs(), 2) << "a press after the effect counts again";
}

TEST_F(PressEffect, ShrinksToNinetyPercentAndComesBack) {
    Build(90.0f);
    Press();
    const auto [lo, hi] = Run(0.2f);
    // Here the lowest point is 2 x 0.9 = 1.8.
    EXPECT_NEAR(lo, 1.8f, 0.03f);
    EXPECT_NEAR(button->transform.LocalScale().x, 2.0f, 1e-4f);
    EXPECT_EQ(Runs(), 1);
}

TEST_F(PressEffect, AScreenClosedDuringTheEffectLeavesTheButtonWorkingAndRunsNothingLate) {
    Build(110.0f);
    Press();
    Run(0.05f);
    // The press is 0.05 s old, so the button is still off its own size when its tween is killed
    // and the effect cannot finish by itself.
    screen->SetActive(false);
    scene.GetSystem<TweenSystem>()->KillTweensOf(button->Ref()); // as a closing popup does with its buttons
    Run(0.2f);
    EXPECT_EQ(Runs(), 0) << "no late action on a closed screen";
    screen->SetActive(true);
    // No frame runs between the reactivation and this check, so the size has to be back by then.
    EXPECT_NEAR(button->transform.LocalScale().x, 2.0f, 1e-4f) << "its size restored";
    Press();
    Run(0.2f);
    EXPECT_EQ(Runs(), 1) << "the button still takes presses";
}

} // namespace
} // namespace figura
