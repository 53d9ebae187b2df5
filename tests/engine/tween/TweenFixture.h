#pragma once

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenSystem.h"

#include <gtest/gtest.h>

namespace figura::engine::test {

/// Something with an alpha, as sprites and UI groups have.
class FakeSprite final : public Component {
public:
    float alpha = 1.0f;
    [[nodiscard]] float Alpha() const { return alpha; }
    void SetAlpha(float a) { alpha = a; }
};

class TweenTest : public testing::Test {
protected:
    void SetUp() override {
        Log::SetStderr(false);
        tweens = &scene.AddSystem<TweenSystem>();
        tweens->RegisterFadeTarget<FakeSprite>();
    }
    void TearDown() override { Log::SetStderr(true); }

    GameObject& Make(const char* name, Vec2 at = {}) {
        GameObject& o = scene.CreateObject(name);
        o.transform.SetLocalPosition(at);
        scene.Awaken(o);
        return o;
    }
    /// Frames of exactly `dt` (binary-exact steps keep the arithmetic exact).
    void Frames(int n, float dt = 0.125f) {
        for (int i = 0; i < n; ++i) scene.Tick(dt);
    }

    Scene scene;
    TweenSystem* tweens = nullptr;
};

} // namespace figura::engine::test
