/*
 * Times two engine costs without booting the game: ticking a scene full of small updating
 * components, and building an object tree from a JSON description. Both use the same Spinner
 * component, added directly in the first case and created by its registered name in the second.
 */
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Scene.h"

#include <benchmark/benchmark.h>

using namespace figura::engine;

namespace {

struct Spinner : Component {
    float speed = 1.0f;
    float angle = 0.0f;
    void Update() override { angle += speed * DeltaTime(); }
    // Only speed can be set from a description; angle has no binding and starts at 0.
    static void RegisterBindings(ComponentBindings<Spinner>& b) { b.Field<&Spinner::speed>("speed"); }
};

// One frame of a scene of 5,000 active components with per-frame updates.
void BM_FrameOf5000Components(benchmark::State& state) {
    Scene scene;
    for (int i = 0; i < 1000; ++i) {
        GameObject& o = scene.CreateObject("o" + std::to_string(i));
        for (int c = 0; c < 5; ++c) o.AddComponent<Spinner>();
    }
    // An untimed first frame keeps one-off start-up work out of the figure.
    scene.Tick(1.0f / 60.0f);
    for (auto _ : state) scene.Tick(1.0f / 60.0f);
    // 1000 objects x 5 components; change it together with the loops above.
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_FrameOf5000Components)->Unit(benchmark::kMicrosecond);

// Instantiating a 300-object description, then destroying it at the end of the frame.
void BM_Instantiate300Objects(benchmark::State& state) {
    ComponentRegistry registry;
    // The name must match the "type" string in the description below.
    registry.Register<Spinner>("Spinner");
    Json root = {{"name", "Root"}, {"children", Json::array()}};
    for (int i = 0; i < 30; ++i) {
        Json group = {{"name", "G" + std::to_string(i)}, {"position", {i, 0}}, {"children", Json::array()}};
        for (int k = 0; k < 9; ++k)
            group["children"].push_back({{"name", "K" + std::to_string(k)},
                                         {"components", {{{"type", "Spinner"}, {"fields", {{"speed", k}}}}}}});
        root["children"].push_back(group);
    }
    const Json desc = {{"version", 1}, {"root", root}}; // 1 + 30 + 270 = 301 objects
    Scene scene;
    for (auto _ : state) {
        GameObject* o = Prefab::Build(scene, registry, nullptr, desc, "Bench/Desc", nullptr, true);
        benchmark::DoNotOptimize(o);
        // Only Build is timed. Destruction waits for the frame's end, so without this Tick the
        // trees would pile up across iterations.
        state.PauseTiming();
        scene.Destroy(*o);
        scene.Tick(0.0f);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Instantiate300Objects)->Unit(benchmark::kMillisecond);

} // namespace
