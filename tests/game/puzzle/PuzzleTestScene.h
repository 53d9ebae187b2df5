#pragma once

#include "app/EngineSetup.h"
#include "app/GameSetup.h"
#include "engine/assets/Assets.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Camera.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/RenderDevice.h"
#include "game/flow/GameController.h"
#include "game/flow/Level.h"
#include "game/puzzle/CharController.h"
#include "game/puzzle/GrabAndMove.h"
#include "game/puzzle/PuzzleCharComponents.h"
#include "game/puzzle/PuzzleShapeComponents.h"
#include "game/puzzle/TargetShape.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

namespace figura::test {

/// A press just above the grab point of the one-character fixture.
inline constexpr engine::Vec2 NEAR_MARKER{-1.5f, -4.2f};

inline void ExpectNear(engine::Vec2 a, engine::Vec2 b, float tol = 0.02f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

/// A headless scene with every engine system, the registry of engine and game components, a fresh preference
/// store, a game controller and the fixture content of tests/game/puzzle/fixtures/char. Pointer positions
/// are given in world units and injected as screen pixels through the main camera (size 5 at the origin).
class PuzzleTestScene {
public:
    explicit PuzzleTestScene(float frameSeconds = 1.0f / 60.0f) : dt(frameSeconds) {
        prefs = std::make_unique<engine::PrefsStore>(FreshFolder("puzzle-prefs"));
        prefs->Activate();
        RegisterEngine(registry);
        RegisterGame(registry);
        RegisterPuzzleCharComponents(registry);
        RegisterPuzzleShapeComponents(registry);
        scene = std::make_unique<engine::Scene>();
        assets = &scene->AddSystem<engine::Assets>(std::filesystem::path(FIGURA_SOURCE_DIR) /
                                                   "tests/game/puzzle/fixtures/char");
        assets->SetRegistry(&registry);
        RegisterEngineLoaders(*assets);
        RegisterPuzzleCharLoaders(*assets);
        input = &scene->AddSystem<engine::Input>();
        AddEngineSystems(*scene, true);
        scene->AddSystem<engine::RenderDevice>(std::make_shared<engine::HeadlessBackend>(540, 960));
        engine::GameObject& cam = scene->CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        camera = &cam.AddComponent<engine::Camera>();
        engine::GameObject& gcObj = scene->CreateObject("GameController");
        gc = &gcObj.AddComponent<GameController>();
        scene->Awaken(cam);
        scene->Awaken(gcObj);
    }
    ~PuzzleTestScene() {
        scene.reset();
        prefs.reset();
    }
    PuzzleTestScene(const PuzzleTestScene&) = delete;
    PuzzleTestScene& operator=(const PuzzleTestScene&) = delete;

    /// Instantiates a fixture level as the running level with this number; it starts on the next frame.
    Level& LoadLevel(std::string_view path, int levelId) {
        gc->currentLevelID = levelId;
        engine::GameObject* obj = engine::Prefab::Instantiate(*scene, registry, *assets, path, nullptr);
        EXPECT_NE(obj, nullptr) << path;
        gc->currentLevelObject = obj->Ref();
        gc->currentLevel = obj->GetComponent<Level>();
        level = gc->CurrentLevel();
        return *level;
    }
    [[nodiscard]] engine::GameObject& Find(std::string_view name) const {
        engine::GameObject* o = level->Owner().FindDescendant(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    [[nodiscard]] CharController& Char(std::string_view name = "BaseChar") const {
        return *Find(name).GetComponent<CharController>();
    }
    [[nodiscard]] GrabAndMove& Drag() const { return *level->grabAndMoveScript.Get(); }
    [[nodiscard]] TargetShape& Shape() const { return *level->targetShapeHolderScript.Get(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene->Tick(dt);
    }
    /// Frames until `seconds` more game time has passed (rounded to whole frames).
    void Seconds(float seconds) {
        const double until = scene->clock.Time() + seconds - dt * 0.5;
        do scene->Tick(dt);
        while (scene->clock.Time() < until);
    }
    [[nodiscard]] engine::Vec2 Screen(engine::Vec2 world) const { return camera->WorldToScreenPoint(world); }
    void DownAtScreen(engine::Vec2 s) { input->InjectPointer(engine::PointerAction::Down, s.x, s.y); }
    void MoveAtScreen(engine::Vec2 s) { input->InjectPointer(engine::PointerAction::Move, s.x, s.y); }
    void UpAtScreen(engine::Vec2 s) { input->InjectPointer(engine::PointerAction::Up, s.x, s.y); }
    void Down(engine::Vec2 world) { DownAtScreen(Screen(world)); }
    void Move(engine::Vec2 world) { MoveAtScreen(Screen(world)); }
    void Up(engine::Vec2 world) { UpAtScreen(Screen(world)); }
    /// Press, one frame, release at the same point, one frame.
    void Tap(engine::Vec2 world) {
        Down(world);
        Frames(1);
        Up(world);
        Frames(1);
    }
    /// Press at `from`, straight moves over `seconds` (one per frame), a short rest, release at `to`.
    void DragTo(engine::Vec2 from, engine::Vec2 to, float seconds = 0.3f, float rest = 0.1f) {
        Down(from);
        Frames(1);
        const int steps = std::max(1, static_cast<int>(seconds / dt + 0.5f));
        for (int i = 1; i <= steps; ++i) {
            Move(engine::Lerp(from, to, static_cast<float>(i) / static_cast<float>(steps)));
            Frames(1);
        }
        Seconds(rest);
        Up(to);
        Frames(1);
    }

    float dt;
    std::unique_ptr<engine::PrefsStore> prefs;
    engine::ComponentRegistry registry;
    std::unique_ptr<engine::Scene> scene;
    engine::Assets* assets = nullptr;
    engine::Input* input = nullptr;
    engine::Camera* camera = nullptr;
    GameController* gc = nullptr;
    Level* level = nullptr;
};

/// A test with one fixture level of PuzzleTestScene loaded as the running level and started.
struct PuzzleLevelTest : ::testing::Test {
    PuzzleTestScene s;
    Level* level = nullptr;
    void Start(std::string_view path, int levelId) {
        level = &s.LoadLevel(path, levelId);
        s.Frames(5);
    }
};

} // namespace figura::test
