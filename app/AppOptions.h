#pragma once

#include <filesystem>
#include <string>

namespace figura {

/// What the command line asked for.
struct AppOptions {
    bool headless = false;
    /// Stop after this many frames; negative runs until the window closes.
    long frames = -1;
    std::filesystem::path saveDir;
    std::filesystem::path dataDir;
    std::filesystem::path settingsFile;
    std::filesystem::path screenshot;
    /// Frame whose picture --screenshot saves.
    long screenshotFrame = 60;
    int width = 540;
    int height = 960;
    unsigned long long seed = 0x5eed;
};

} // namespace figura
