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
    /// The size came from the command line: it wins over the remembered window size.
    bool sizeGiven = false;
    /// No audio device even in a window (tests that drive a window through injected events).
    bool silentAudio = false;
    unsigned long long seed = 0x5eed;
    /// Headless runs may skip drawing frames nobody looks at (scenario tests); screenshots still draw.
    bool drawEveryFrame = true;
    /// JSON commands on standard input, answers on standard output (app/Driver.h).
    bool drive = false;
    /// Writes the session's pointer events here (app/SessionRecorder.h).
    std::filesystem::path recordFile;
    /// Plays a recorded session back headless, then stops.
    std::filesystem::path replayFile;
};

} // namespace figura
