#include "game/flow/Tutorial.h"

#include "app/EngineSetup.h"
#include "engine/core/Scene.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <vector>

namespace figura::test {
namespace {

using namespace engine;

constexpr Vec2 START{-1.0f, -2.0f};

/// A hand, its start point and a drawn line of `points` points from (0, 0) to (1.9, 0).
struct TutorialScene {
    explicit TutorialScene(int points) {
        AddEngineSystems(scene, true);
        GameObject& h = scene.CreateObject("Hand");
        sprite = &h.AddComponent<SpriteRenderer>();
        GameObject& start = scene.CreateObject("Start");
        start.transform.SetPosition(START);
        GameObject& line = scene.CreateObject("Line");
        auto& lr = line.AddComponent<LineRenderer>();
        for (int i = 0; i < points; ++i) lr.positions.push_back({0.1f * static_cast<float>(i), 0.0f});
        GameObject& root = scene.CreateObject("Tutorial");
        tutorial = &root.AddComponent<Tutorial>();
        tutorial->hand = h.Ref();
        tutorial->handSprite = sprite;
        tutorial->startPoint = start.Ref();
        tutorial->lineRenderer = &lr;
        hand = &h;
        for (GameObject* o : {&h, &start, &line, &root}) scene.Awaken(*o);
        scene.Tick(DT);
    }
    void Seconds(float s) {
        const double until = scene.clock.Time() + s - DT * 0.5;
        do scene.Tick(DT);
        while (scene.clock.Time() < until);
    }
    static constexpr float DT = 1.0f / 60.0f;
    Scene scene;
    Tutorial* tutorial = nullptr;
    GameObject* hand = nullptr;
    SpriteRenderer* sprite = nullptr;
};

TEST(Tutorial, HandWaitsInvisibleAtTheStartUntilShown) {
    TutorialScene s(20);
    s.Seconds(1.0f);
    EXPECT_EQ(s.hand->transform.Position(), START);
    EXPECT_FLOAT_EQ(s.sprite->Alpha(), 0.0f);
}

// One cycle with 20 points: pulse 0.5 s, fade in 0.5 s, path 1.0 s, fade out 0.25 s, rest 1.25 s = 3.5 s.
TEST(Tutorial, ACycleOfTwentyPointsPulsesFadesInTracesTheLineFadesOutAndStartsOver) {
    TutorialScene s(20);
    s.tutorial->ShowTutorial();
    s.Seconds(0.25f);
    EXPECT_NEAR(s.hand->transform.LocalScale().x, 1.25f, 0.03f);
    EXPECT_LT(s.sprite->Alpha(), 0.01f);
    s.Seconds(0.75f); // 1.0 s: faded in, back to size, the path begins
    EXPECT_NEAR(s.sprite->Alpha(), 1.0f, 0.03f);
    EXPECT_NEAR(s.hand->transform.LocalScale().x, 1.0f, 0.03f);
    s.Seconds(1.0f); // 2.0 s: at the end of the line
    EXPECT_NEAR(s.hand->transform.Position().x, 1.9f, 0.05f);
    s.Seconds(0.3f); // 2.3 s: faded out
    EXPECT_LT(s.sprite->Alpha(), 0.01f);
    EXPECT_TRUE(s.tutorial->completeCycle);
    s.Seconds(1.3f); // 3.6 s: the next cycle is pulsing at the start point
    EXPECT_FALSE(s.tutorial->completeCycle);
    EXPECT_EQ(s.hand->transform.Position(), START);
    EXPECT_GT(s.hand->transform.LocalScale().x, 1.0f);
}

TEST(Tutorial, EmptyLineOnlyPulsesAndFadesAtTheStart) {
    TutorialScene s(0);
    s.tutorial->ShowTutorial();
    s.Seconds(1.1f);
    EXPECT_EQ(s.hand->transform.Position(), START);
    s.Seconds(0.3f);
    EXPECT_TRUE(s.tutorial->completeCycle);
    EXPECT_EQ(s.hand->transform.Position(), START);
}

TEST(Tutorial, DisabledHandIsHiddenWhileTheCyclesGoOnUnseen) {
    TutorialScene s(20);
    s.tutorial->EnableHand();
    s.Seconds(0.5f);
    s.tutorial->DisableHand();
    EXPECT_FALSE(s.hand->ActiveSelf());
    s.Seconds(2.0f);
    EXPECT_TRUE(s.tutorial->completeCycle) << "the cycle ran on while hidden";
}

} // namespace
} // namespace figura::test
