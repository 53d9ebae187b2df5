/*
 * Times a PrefsStore on a folder already full of keys: one read, a level lookup through
 * SectionSettings, an in-memory write, a flushed save and a cold open. Each benchmark has
 * FilledFolder prepare its own folder under the temp directory, opens a store there, runs its loop
 * and then deletes the folder. The store's scope closes before that deletion, so no store is alive
 * when its folder goes.
 */
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "game/flow/SectionSettings.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <filesystem>
#include <unistd.h>

using figura::engine::PrefsStore;
namespace fs = std::filesystem;

namespace {

// A store the size of a player who has seen every level: per-level keys, skins, cross-promotion records.
fs::path FilledFolder(const char* name) {
    // The process id keeps two runs at the same time apart, and the name keeps the benchmarks of
    // one run apart.
    const fs::path folder = fs::temp_directory_path() / fmt::format("figura_prefs_bench_{}_{}", ::getpid(), name);
    // The library may call a benchmark function several times while it looks for an iteration
    // count, so each call starts from an empty folder.
    fs::remove_all(folder);
    PrefsStore store(folder);
    // 70 levels with 3 integers each give 210 keys; the 20 strings below bring it to 230.
    for (int n = 1; n <= 70; ++n) {
        store.SetInt(fmt::format("LevelLaunched_{}", n), 1);
        store.SetInt(fmt::format("Level_{}_WinStatus", n), 1);
        store.SetInt(fmt::format("Level_{}_ButtonClicked", n), 1);
    }
    for (int i = 0; i < 20; ++i) store.SetString(fmt::format("CROSS_ADS_INFO{}", i), std::string(300, 'x'));
    return folder;
}

void BM_PrefsGetInt(benchmark::State& state) {
    const fs::path folder = FilledFolder("get");
    {
        PrefsStore store(folder);
        for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("Level_35_WinStatus"));
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_PrefsGetInt);

void BM_SectionSettingsCurrentLevel(benchmark::State& state) {
    const fs::path folder = FilledFolder("settings");
    {
        PrefsStore store(folder);
        // CurrentLevel takes no store argument, so this store is made the active one before the
        // loop.
        store.Activate();
        store.SetInt("BiggestPlayLevelKey", 20);
        for (auto _ : state) benchmark::DoNotOptimize(figura::SectionSettings::CurrentLevel());
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_SectionSettingsCurrentLevel);

void BM_PrefsSetInt(benchmark::State& state) {
    const fs::path folder = FilledFolder("set");
    figura::engine::PrefsOptions opt;
    opt.flushDelay = 1e9f; // measure the in-memory write alone
    {
        PrefsStore store(folder, opt);
        int32_t v = 0;
        for (auto _ : state) store.SetInt("BiggestPlayLevelKey", ++v);
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_PrefsSetInt);

// One durable save: encode, write, fsync, rename, fsync the folder.
void BM_PrefsFlush(benchmark::State& state) {
    const fs::path folder = FilledFolder("flush");
    {
        PrefsStore store(folder);
        int32_t v = 0;
        for (auto _ : state) {
            // The value changes in each round, so each flush follows a real change.
            store.SetInt("BiggestPlayLevelKey", ++v);
            if (!store.Flush()) state.SkipWithError("flush failed");
        }
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_PrefsFlush)->Unit(benchmark::kMicrosecond);

void BM_PrefsOpen(benchmark::State& state) {
    const fs::path folder = FilledFolder("open");
    // Constructor, count and destructor all fall inside the timed loop.
    for (auto _ : state) {
        PrefsStore store(folder);
        benchmark::DoNotOptimize(store.Count());
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_PrefsOpen)->Unit(benchmark::kMicrosecond);

} // namespace
