// One frame of the one-character fixture level while its character is dragged: input, physics steps and
// sensors, the drag logic, tweens and skeletons.
#include "engine/assets/Assets.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/RenderDevice.h"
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
#include "game/puzzle/PuzzleCharComponents.h"
#include "game/puzzle/PuzzleShapeComponents.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

using namespace figura;
using namespace figura::engine;

// Sets the level up by hand, presses on the character once and then times one pointer move plus
// one scene tick per iteration. Render is not called, so drawing is not part of the figure.
void BM_DragFrame(benchmark::State& state) {
    // Declared before the scene and therefore destroyed after it: the Assets system in the scene
    // keeps a pointer to this registry. The types are registered before Instantiate builds the
    // level from them.
    ComponentRegistry registry;
    RegisterRenderComponents(registry);
    RegisterPhysicsComponents(registry);
    RegisterTweenComponents(registry);
    RegisterUiComponents(registry);
    RegisterSkeletonComponents(registry);
    RegisterFlowComponents(registry);
    RegisterPuzzleCharComponents(registry);
    RegisterPuzzleShapeComponents(registry);
    Scene scene;
    auto& assets =
        scene.AddSystem<Assets>(std::filesystem::path(FIGURA_SOURCE_DIR) / "tests/game/puzzle/fixtures/char");
    assets.SetRegistry(&registry);
    RegisterRenderLoaders(assets);
    RegisterSkeletonLoaders(assets);
    auto& input = scene.AddSystem<Input>();
    scene.AddSystem<EventSystem>();
    scene.AddSystem<PhysicsWorld>();
    scene.AddSystem<TweenSystem>();
    scene.AddSystem<SkeletonSystem>();
    scene.AddSystem<RenderDevice>(std::make_shared<HeadlessBackend>(540, 960));
    GameObject& cam = scene.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    Camera& camera = cam.AddComponent<Camera>();
    GameObject& gcObj = scene.CreateObject("GameController");
    auto& gc = gcObj.AddComponent<GameController>();
    scene.Awaken(cam);
    scene.Awaken(gcObj);
    // The controller's level fields are filled in here directly, before the first tick, so the
    // frames below run with a current level.
    gc.currentLevelID = 5;
    GameObject* level = Prefab::Instantiate(scene, registry, assets, "Levels/OneChar", nullptr);
    gc.currentLevelObject = level->Ref();
    gc.currentLevel = level->GetComponent<Level>();
    constexpr float DT = 1.0f / 60.0f;
    // Five untimed ticks let the new objects start up before the press.
    for (int i = 0; i < 5; ++i) scene.Tick(DT);
    const Vec2 grab = camera.WorldToScreenPoint({-1.5f, -4.2f});
    // The press gets a tick of its own, so it is handled before the first move arrives.
    input.InjectPointer(PointerAction::Down, grab.x, grab.y);
    scene.Tick(DT);
    float t = 0.0f;
    for (auto _ : state) {
        t += DT;
        // The pointer circles a point 200 px off the grab point in y, with a radius of 60 px: x
        // stays within 60 px of the grab and y between 140 and 260 px from it. The angle grows by
        // 1/60 per frame, so the pointer moves about 1 px a frame and a lap takes about 377
        // frames.
        const Vec2 p = grab + Vec2{60.0f * std::sin(t), -200.0f + 60.0f * std::cos(t)};
        input.InjectPointer(PointerAction::Move, p.x, p.y);
        scene.Tick(DT);
    }
}
BENCHMARK(BM_DragFrame)->Unit(benchmark::kMicrosecond);

} // namespace
