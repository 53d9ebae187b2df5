// The content as a whole: baking every source (targets: under 60 s on one core), loading the heaviest level
// into a running game (under 20 ms) and the autoplay of all 70 levels headless (under 60 s). Each runs once:
// one iteration is the figure.
#include "app/Autoplay.h"
#include "app/GameApp.h"
#include "bench/GameBench.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/flow/GameController.h"
#include "game/flow/SectionSettings.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

using namespace figura;
using namespace figura::bench;
namespace fs = std::filesystem;

const fs::path BAKER = fs::path(FIGURA_DATA_DIR).parent_path() / "tools" / "figura_bake";

void BM_BakeAllContent(benchmark::State& state) {
    if (!fs::exists(BAKER)) {
        state.SkipWithError("build figura_bake first");
        return;
    }
    const fs::path out = FreshDir("bake");
    // one core: the figure must not depend on the machine's width
    const std::string pin = std::system("command -v taskset >/dev/null 2>&1") == 0 ? "taskset -c 0 " : "";
    const std::string cmd = fmt::format("{}'{}' --content '{}' --out '{}' > /dev/null 2>&1", pin, BAKER.string(),
                                        (fs::path(FIGURA_SOURCE_DIR) / "content").string(), (out / "data").string());
    for (auto _ : state) {
        std::error_code ec;
        state.PauseTiming();
        fs::remove_all(out / "data", ec);
        state.ResumeTiming();
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("the bake failed");
            break;
        }
    }
    std::error_code ec;
    fs::remove_all(out, ec);
}
BENCHMARK(BM_BakeAllContent)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

/// LoadLevel of the heaviest level replacing itself in a running game (a replay). The level's own atlases
/// are decoded again: the previous level's release lets them go.
void BM_LoadHeaviestLevel(benchmark::State& state) {
    const auto level = HeaviestLevel();
    if (!level) {
        state.SkipWithError("no baked levels");
        return;
    }
    const fs::path save = FreshDir("load");
    auto app = BootGame(save, false);
    GameController* gc = app ? GameController::instance : nullptr;
    if (!gc) {
        state.SkipWithError("the game did not boot");
        return;
    }
    gc->LoadLevel(*level);
    for (auto _ : state) {
        gc->LoadLevel(*level);
        benchmark::DoNotOptimize(gc->CurrentLevel());
    }
    state.SetLabel(fmt::format("Level_{}", *level));
    app.reset();
    std::error_code ec;
    fs::remove_all(save, ec);
}
BENCHMARK(BM_LoadHeaviestLevel)->Unit(benchmark::kMillisecond);

/// The heaviest level reached from another level (the player's way there): shared pictures in memory, the
/// level's own skeletons and atlases read from the disk.
void BM_LoadHeaviestLevelFromAnother(benchmark::State& state) {
    const auto level = HeaviestLevel();
    if (!level) {
        state.SkipWithError("no baked levels");
        return;
    }
    const fs::path save = FreshDir("load-next");
    const int before = *level == 1 ? 2 : *level - 1;
    for (auto _ : state) {
        state.PauseTiming();
        auto app = BootGame(save, false);
        GameController* gc = app ? GameController::instance : nullptr;
        if (gc) {
            gc->LoadLevel(before);
            app->Frame(1.0f / 60.0f);
        }
        state.ResumeTiming();
        if (!gc) {
            state.SkipWithError("the game did not boot");
            break;
        }
        gc->LoadLevel(*level);
        benchmark::DoNotOptimize(gc->CurrentLevel());
        state.PauseTiming();
        app.reset();
        state.ResumeTiming();
    }
    state.SetLabel(fmt::format("Level_{} after Level_{}", *level, before));
    std::error_code ec;
    fs::remove_all(save, ec);
}
BENCHMARK(BM_LoadHeaviestLevelFromAnother)->Unit(benchmark::kMillisecond)->Iterations(20);

/// The frame after that load: the level's objects wake and start, and the physics world builds its
/// colliders (the silhouette's outline split into convex pieces).
void BM_FirstFrameOfHeaviestLevel(benchmark::State& state) {
    const auto level = HeaviestLevel();
    if (!level) {
        state.SkipWithError("no baked levels");
        return;
    }
    const fs::path save = FreshDir("first-frame");
    auto app = BootGame(save, false);
    GameController* gc = app ? GameController::instance : nullptr;
    if (!gc) {
        state.SkipWithError("the game did not boot");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        gc->LoadLevel(*level);
        state.ResumeTiming();
        app->Frame(1.0f / 60.0f);
    }
    state.SetLabel(fmt::format("Level_{}", *level));
    app.reset();
    std::error_code ec;
    fs::remove_all(save, ec);
}
BENCHMARK(BM_FirstFrameOfHeaviestLevel)->Unit(benchmark::kMillisecond)->Iterations(20);

/// The same load as the first one of a run: every skeleton, atlas and data asset read from the disk.
void BM_LoadHeaviestLevelCold(benchmark::State& state) {
    const auto level = HeaviestLevel();
    if (!level) {
        state.SkipWithError("no baked levels");
        return;
    }
    const fs::path save = FreshDir("load-cold");
    for (auto _ : state) {
        state.PauseTiming();
        auto app = BootGame(save, false);
        GameController* gc = app ? GameController::instance : nullptr;
        state.ResumeTiming();
        if (!gc) {
            state.SkipWithError("the game did not boot");
            break;
        }
        gc->LoadLevel(*level);
        benchmark::DoNotOptimize(gc->CurrentLevel());
        state.PauseTiming();
        app.reset();
        state.ResumeTiming();
    }
    state.SetLabel(fmt::format("Level_{}", *level));
    std::error_code ec;
    fs::remove_all(save, ec);
}
BENCHMARK(BM_LoadHeaviestLevelCold)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_AutoplayAllLevels(benchmark::State& state) {
    if (!HeaviestLevel()) {
        state.SkipWithError("no baked levels");
        return;
    }
    std::vector<int> levels;
    for (int n = 1; n <= SectionSettings::TotalLevel; ++n) levels.push_back(n);
    int won = 0;
    double gameSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path save = FreshDir("autoplay");
        auto app = BootGame(save, false);
        state.ResumeTiming();
        if (!app) {
            state.SkipWithError("the game did not boot");
            break;
        }
        Autoplay player(*app);
        for (int n : levels) {
            const Autoplay::LevelResult r = player.PlayLevel(n);
            won += r.won ? 1 : 0;
            gameSeconds += r.seconds;
        }
        state.PauseTiming();
        app.reset();
        std::error_code ec;
        fs::remove_all(save, ec);
        state.ResumeTiming();
    }
    state.counters["won"] = won;
    state.counters["game_seconds"] = gameSeconds;
}
BENCHMARK(BM_AutoplayAllLevels)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
