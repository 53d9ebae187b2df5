// The running game as a player sees it, headless with every frame drawn: a frame of the busiest level at two
// screen sizes (median and p95; targets under 2 ms at 540x960 and 6 ms at 1080x1920), a first launch (under
// 150 ms and 80 MB) and the resident memory over all 70 levels played with drawing (under 120 MB).
#include "app/GameApp.h"
#include "bench/GameBench.h"
#include "engine/core/Log.h"
#include "game/flow/GameController.h"
#include "game/flow/SectionSettings.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

using namespace figura;
using namespace figura::bench;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr float DT = 1.0f / 60.0f;

/// Resident memory of this process in MiB.
double ResidentMiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

/// The most this process has had resident so far, in MiB: the peaks inside a frame that sampling between
/// frames misses (a level load decodes the new pictures while the old level still stands).
double HighWaterMiB() {
    double kib = 0.0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %lf", &kib) == 1) break;
        std::fclose(f);
    }
    return kib / 1024.0;
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

/// One drawn frame of the busiest level while it plays; range(0) is the screen width (height 16:9 to it).
void BM_BusiestLevelFrame(benchmark::State& state) {
    const auto level = HeaviestLevel();
    if (!level) {
        state.SkipWithError("no baked levels");
        return;
    }
    const int width = static_cast<int>(state.range(0));
    const fs::path save = FreshDir("frame");
    auto app = BootGame(save, true, width, width * 16 / 9);
    GameController* gc = app ? GameController::instance : nullptr;
    if (!gc) {
        state.SkipWithError("the game did not boot");
        return;
    }
    gc->LoadLevel(*level);
    // past the intro's first moves and every first upload, so the figure is the steady frame
    for (int i = 0; i < 120; ++i) app->Frame(DT);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        app->Frame(DT);
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1000.0);
    }
    state.counters["p50_ms"] = Percentile(ms, 0.5);
    state.counters["p95_ms"] = Percentile(ms, 0.95);
    state.SetLabel(fmt::format("Level_{} {}x{}", *level, width, width * 16 / 9));
    app.reset();
    std::error_code ec;
    fs::remove_all(save, ec);
}
BENCHMARK(BM_BusiestLevelFrame)->Arg(540)->Arg(1080)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);

/// A first launch: no save folder yet, boot to the first drawn frame. The memory counter is the process's
/// resident size after the first launch of the run (later ones reuse what the allocator kept): run it on its
/// own (--benchmark_filter=FirstLaunch) for a figure not raised by the benchmarks before it.
void BM_FirstLaunch(benchmark::State& state) {
    double firstMiB = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path save = FreshDir("first-launch");
        state.ResumeTiming();
        auto app = BootGame(save, true);
        if (!app) {
            state.SkipWithError("the game did not boot");
            break;
        }
        if (firstMiB == 0.0) firstMiB = ResidentMiB();
        state.PauseTiming();
        app.reset();
        std::error_code ec;
        fs::remove_all(save, ec);
        state.ResumeTiming();
    }
    state.counters["resident_MiB"] = firstMiB;
}
BENCHMARK(BM_FirstLaunch)->Iterations(10)->Unit(benchmark::kMillisecond);

/// All 70 levels, each loaded from the one before and drawn for a second: the peak resident memory and the
/// level it was reached on.
void BM_ResidentMemoryOver70DrawnLevels(benchmark::State& state) {
    double peak = 0.0;
    int peakLevel = 0;
    for (auto _ : state) {
        const fs::path save = FreshDir("memory");
        auto app = BootGame(save, true);
        GameController* gc = app ? GameController::instance : nullptr;
        if (!gc) {
            state.SkipWithError("the game did not boot");
            break;
        }
        for (int n = 1; n <= SectionSettings::TotalLevel; ++n) {
            gc->LoadLevel(n);
            for (int f = 0; f < 60; ++f) {
                app->Frame(DT);
                if (const double now = ResidentMiB(); now > peak) {
                    peak = now;
                    peakLevel = n;
                }
            }
        }
        app.reset();
        std::error_code ec;
        fs::remove_all(save, ec);
    }
    state.counters["peak_MiB"] = peak;
    state.counters["peak_level"] = peakLevel; // a chapter's first level: two chapters' pictures meet there
    state.counters["high_water_MiB"] = HighWaterMiB();
}
BENCHMARK(BM_ResidentMemoryOver70DrawnLevels)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
