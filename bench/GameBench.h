#pragma once

// What the benchmarks that run the whole game share: a scratch folder, the busiest level, a booted game.
#include "app/GameApp.h"
#include "engine/core/Log.h"
#include "game/flow/SectionSettings.h"

#include <fmt/format.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <unistd.h>

namespace figura::bench {

inline const std::filesystem::path DATA_DIR = FIGURA_DATA_DIR;

/// An empty folder of its own under the temporary folder.
inline std::filesystem::path FreshDir(const char* name) {
    const auto dir = std::filesystem::temp_directory_path() / fmt::format("figura-bench-{}-{}", name, getpid());
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    return dir;
}

/// The level whose resource file is the largest: the most objects, characters and sensors to build and draw.
inline std::optional<int> HeaviestLevel() {
    std::optional<int> best;
    std::uintmax_t bestSize = 0;
    for (int n = 1; n <= SectionSettings::TotalLevel; ++n) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(DATA_DIR / "Levels" / fmt::format("Level_{}.json", n), ec);
        if (!ec && size > bestSize) {
            bestSize = size;
            best = n;
        }
    }
    return best;
}

/// The game booted headless on `saveDir` and one frame run (creation and start passes); null if it failed.
inline std::unique_ptr<GameApp> BootGame(const std::filesystem::path& saveDir, bool drawEveryFrame, int width = 540,
                                         int height = 960) {
    engine::Log::SetStderr(false); // the game's own log file still takes every line
    AppOptions o;
    o.headless = true;
    o.drawEveryFrame = drawEveryFrame;
    o.saveDir = saveDir;
    o.dataDir = DATA_DIR;
    o.width = width;
    o.height = height;
    auto app = std::make_unique<GameApp>(o);
    if (!app->Boot()) return nullptr;
    app->Frame(1.0f / 60.0f);
    return app;
}

} // namespace figura::bench
