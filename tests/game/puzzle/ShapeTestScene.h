/*
 * Builds a running scene in which a test can put a character down by hand and watch the silhouette
 * judge it. The constructor adds the systems, binds asset loaders and component types, then wakes
 * a GameController. Load has to come next, because Find, Char, Shape and Grab look through the
 * level that controller holds. Equip then gives a character its home and settle point, Drop
 * imitates a release, and Frames or Seconds move time on, so state written by hand reaches the
 * systems at the next tick.
 */
#pragma once

// A headless scene with the engine systems the silhouette needs, the component registry of the engine and
// the game, a game controller, and the level fixtures of tests/game/puzzle/fixtures/shape.
#include "engine/assets/Assets.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/audio/AudioComponents.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/particles/ParticleComponents.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderModule.h"
#include "engine/skeleton/SkeletonComponents.h"
#include "engine/skeleton/SkeletonSystem.h"
#include "engine/tween/TweenComponents.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiComponents.h"
#include "game/flow/FlowComponents.h"
#include "game/flow/GameController.h"
#include "game/flow/Level.h"
#include "game/puzzle/BaseCharDataHolder.h"
#include "game/puzzle/CharController.h"
#include "game/puzzle/GrabAndMove.h"
#include "game/puzzle/ItemHolding.h"
#include "game/puzzle/PuzzleShapeComponents.h"
#include "game/puzzle/TargetShape.h"
#include "game/show/ShowComponents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace figura::test {

// Owns everything a test touches. The pointers it hands out belong to the scene, so they must not
// be used after this object is gone.
class ShapeTestScene {
public:
    ShapeTestScene() {
        engine::Log::SetStderr(false);
        scene = std::make_unique<engine::Scene>();
        scene->AddSystem<engine::Input>();
        scene->AddSystem<engine::EventSystem>();
        scene->AddSystem<engine::PhysicsWorld>();
        tweens = &scene->AddSystem<engine::TweenSystem>();
        scene->AddSystem<engine::SkeletonSystem>();
        assets =
            &scene->AddSystem<engine::Assets>(std::string(FIGURA_SOURCE_DIR) + "/tests/game/puzzle/fixtures/shape");
        engine::RegisterRenderLoaders(*assets);
        engine::RegisterSkeletonLoaders(*assets);
        engine::RegisterPhysicsComponents(registry);
        engine::RegisterRenderComponents(registry);
        engine::RegisterSkeletonComponents(registry);
        engine::RegisterTweenComponents(registry);
        engine::RegisterUiComponents(registry);
        engine::RegisterAudioComponents(registry);
        engine::RegisterParticleComponents(registry);
        RegisterFlowComponents(registry);
        RegisterShowComponents(registry);
        registry.Register<CharController>("CharController");
        registry.Register<GrabAndMove>("GrabAndMove");
        registry.Register<ItemHolding>("ItemHolding");
        RegisterPuzzleShapeComponents(registry);
        // The assets get the address of the registry, not a copy, and every type is registered
        // before the first level is loaded from them.
        assets->SetRegistry(&registry);
        engine::GameObject& gcObj = scene->CreateObject("GameController");
        gc = &gcObj.AddComponent<GameController>();
        scene->Awaken(gcObj);
    }
    // The scene is the first member and would otherwise be destroyed last, after the registry its
    // assets point to, so it is cleared and released here by hand. The check then catches a
    // controller that stays registered and would leak into the next test.
    ~ShapeTestScene() {
        scene->Clear();
        scene.reset();
        EXPECT_EQ(GameController::instance, nullptr);
    }
    ShapeTestScene(const ShapeTestScene&) = delete;
    ShapeTestScene& operator=(const ShapeTestScene&) = delete;

    /// Loads "Levels/Level_<id>" through the game controller and runs its first frame.
    Level* Load(int id) {
        gc->LoadLevel(id);
        Frames(1);
        return gc->CurrentLevel();
    }

    // Each tick gets the same step of 1 / fps, so a run is repeatable and does not depend on the
    // real clock.
    void Frames(int n, float fps = 60.0f) {
        for (int i = 0; i < n; ++i) scene->Tick(1.0f / fps);
    }
    // Rounds up to whole frames, so at least the asked time passes: 0.25 s at 30 fps is 7.5 and
    // runs 8 frames. The small subtraction keeps float error from adding one: a product of
    // 33.000004 still runs 33 frames, not 34.
    void Seconds(float s, float fps = 60.0f) { Frames(static_cast<int>(std::ceil(s * fps - 1e-3f)), fps); }

    // The path starts below the level's root, as in "Boy/Sensor". The result is null while no
    // level is loaded.
    [[nodiscard]] engine::GameObject* Find(const std::string& path) const {
        engine::GameObject* root = gc->currentLevelObject.Get();
        return root ? root->FindPath(path) : nullptr;
    }
    // Null both when the object is missing and when it carries no CharController.
    [[nodiscard]] CharController* Char(const std::string& name) const {
        engine::GameObject* o = Find(name);
        return o ? o->GetComponent<CharController>() : nullptr;
    }
    [[nodiscard]] TargetShape* Shape() const {
        Level* lv = gc->CurrentLevel();
        return lv ? lv->targetShapeHolderScript.Get() : nullptr;
    }
    [[nodiscard]] GrabAndMove* Grab() const {
        Level* lv = gc->CurrentLevel();
        return lv ? lv->grabAndMoveScript.Get() : nullptr;
    }

    /// Gives a character its data asset and the collider lists the level data would give it.
    void Equip(const std::string& name, engine::Vec2 home, engine::Vec2 settle) {
        CharController* cc = Char(name);
        // ASSERT leaves this method but not the calling test, which goes on with an unequipped
        // character.
        ASSERT_NE(cc, nullptr) << name;
        auto data = std::make_shared<BaseCharDataHolder>();
        data->fixedPosOfThisChar = home;
        data->winSettelPosition = settle;
        cc->dataHolderScriptableObj = data;
        // Emptied first, so that equipping a character twice does not list its colliders twice.
        cc->colliders.clear();
        cc->colliderHolder.clear();
        for (const char* part : {"/Sensor", "/Body"})
            if (engine::GameObject* o = Find(name + part))
                if (auto* c = o->GetComponent<engine::Collider2D>()) {
                    // The sensor goes into this list alone, the body into both. A part that the
                    // level lacks is skipped.
                    cc->colliders.emplace_back(c);
                    if (std::string(part) == "/Body") cc->colliderHolder.emplace_back(c);
                }
        cc->Owner().transform.SetPosition(home);
    }

    /// What a release in the current pose leaves behind: the character at `at`, idle, not in a change zone.
    void Drop(const std::string& name, engine::Vec2 at) {
        // The character is put in place directly, without pointer events, so contacts and judging
        // follow in the frames the test runs afterwards.
        CharController* cc = Char(name);
        ASSERT_NE(cc, nullptr) << name;
        cc->Owner().transform.SetPosition(at);
        cc->canChange = false;
        // Judging waits while this flag is set, so a drop has to clear it.
        if (GrabAndMove* g = Grab()) g->isDragging = false;
    }

    std::unique_ptr<engine::Scene> scene;
    engine::ComponentRegistry registry;
    engine::Assets* assets = nullptr;
    engine::TweenSystem* tweens = nullptr;
    GameController* gc = nullptr;
};

} // namespace figura::test
