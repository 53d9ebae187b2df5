// The level list opened with a jump to level 70 (target: under 5 ms), in the real scene on the baked content:
// the reload, the jump, the row views filled from the store (every button reads its keys and preview), and the
// frame that wakes and lays out the views in sight. "First" opens it on the first frame after start-up: two
// preview pictures are decoded in the open and the rest on the next frames, under the screen fade;
// "AfterStartUp" two seconds later, when the closed list has decoded them all; "Again" opens it once more
// from the other end, reusing its views.
#include "app/GameApp.h"
#include "bench/GameBench.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "game/flow/GameController.h"
#include "game/flow/SectionSettings.h"
#include "game/select/ListLevel.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

using namespace figura;
using bench::BootGame;
namespace fs = std::filesystem;

constexpr float DT = 1.0f / 60.0f;

/// A returning player's save in the middle of the game: the main menu shows, no level is loaded.
fs::path FreshSave(const char* name) {
    const fs::path dir = fs::temp_directory_path() / fmt::format("figura-bench-{}-{}", name, getpid());
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    engine::PrefsStore store(dir);
    store.SetInt(SectionSettings::FirstOpenKey, 0);
    store.SetInt(SectionSettings::BiggestPlayLevelKey, 35);
    store.SetInt("CurrentLevelKey", 35);
    store.Flush();
    return dir;
}

struct Split {
    double open = 0.0, frame = 0.0; ///< seconds summed over the iterations
};

void OpenAt(GameApp& app, int level, Split* split = nullptr) {
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    GameController::instance->currentLevelID = level;
    ListLevel::instance->OnOpen(false, false);
    const auto t1 = Clock::now();
    app.Frame(DT);
    if (split) {
        split->open += std::chrono::duration<double>(t1 - t0).count();
        split->frame += std::chrono::duration<double>(Clock::now() - t1).count();
    }
}

/// The two halves as counters: the open itself and the frame that wakes and lays out the views.
void Report(benchmark::State& state, const Split& s) {
    const double n = static_cast<double>(state.iterations());
    if (n <= 0) return;
    state.counters["open_ms"] = s.open / n * 1e3;
    state.counters["frame_ms"] = s.frame / n * 1e3;
}

void BM_ListOpenJumpToLevel70First(benchmark::State& state) {
    const fs::path save = FreshSave("list-first");
    Split split;
    for (auto _ : state) {
        state.PauseTiming();
        auto app = BootGame(save, false);
        const bool ok = app && GameController::instance && ListLevel::instance;
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("the game did not boot");
            break;
        }
        OpenAt(*app, 70, &split);
        benchmark::DoNotOptimize(ListLevel::instance->JumpRow());
        state.PauseTiming();
        app.reset();
        state.ResumeTiming();
    }
    Report(state, split);
    std::error_code ec;
    fs::remove_all(save, ec);
}
BENCHMARK(BM_ListOpenJumpToLevel70First)->Unit(benchmark::kMillisecond)->Iterations(20);

/// The player's usual case: the list opened a couple of seconds after start-up, once the closed list has
/// decoded the preview pictures in the background.
void BM_ListOpenJumpToLevel70AfterStartUp(benchmark::State& state) {
    const fs::path save = FreshSave("list-later");
    Split split;
    for (auto _ : state) {
        state.PauseTiming();
        auto app = BootGame(save, false);
        const bool ok = app && GameController::instance && ListLevel::instance;
        if (ok)
            for (int i = 0; i < 120; ++i) app->Frame(DT);
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("the game did not boot");
            break;
        }
        OpenAt(*app, 70, &split);
        benchmark::DoNotOptimize(ListLevel::instance->JumpRow());
        state.PauseTiming();
        app.reset();
        state.ResumeTiming();
    }
    Report(state, split);
    std::error_code ec;
    fs::remove_all(save, ec);
}
BENCHMARK(BM_ListOpenJumpToLevel70AfterStartUp)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ListOpenJumpToLevel70Again(benchmark::State& state) {
    const fs::path save = FreshSave("list-again");
    auto app = BootGame(save, false);
    if (!app || !GameController::instance || !ListLevel::instance) {
        state.SkipWithError("the game did not boot");
        return;
    }
    OpenAt(*app, 70);
    Split split;
    for (auto _ : state) {
        state.PauseTiming();
        OpenAt(*app, 1); // every view in sight shows other levels now
        state.ResumeTiming();
        OpenAt(*app, 70, &split);
        benchmark::DoNotOptimize(ListLevel::instance->JumpRow());
    }
    Report(state, split);
    app.reset();
    std::error_code ec;
    fs::remove_all(save, ec);
}
BENCHMARK(BM_ListOpenJumpToLevel70Again)->Unit(benchmark::kMillisecond);

} // namespace
