#include "app/AppOptions.h"
#include "app/GameApp.h"
#include "engine/core/Log.h"

#include <CLI/CLI.hpp>

#include <cstdlib>

namespace {

std::filesystem::path DefaultSaveDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "figura";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "figura";
    return std::filesystem::current_path() / "figura-save";
}

std::filesystem::path DefaultDataDir(const char* argv0) {
    // the build puts the baked content in <build>/data, beside app/
    std::error_code ec;
    const auto exe = std::filesystem::weakly_canonical(std::filesystem::path(argv0), ec);
    for (auto dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        if (std::filesystem::is_directory(dir / "data", ec)) return dir / "data";
        if (dir == dir.root_path()) break;
    }
    return std::filesystem::path(FIGURA_DATA_DIR);
}

} // namespace

int main(int argc, char** argv) {
    figura::AppOptions o;
    CLI::App cli{"figura: tap a character to change its pose, drag it onto the silhouette"};
    cli.add_flag("--headless", o.headless, "run without window or audio device (fixed 1/60 s frames)");
    cli.add_option("--frames", o.frames, "stop after this many frames");
    std::string saveDir, dataDir, settings, screenshot;
    cli.add_option("--save-dir", saveDir, "where progress and the log live (default: the user's data folder)");
    cli.add_option("--data", dataDir, "the baked content folder (default: the build's data folder)");
    cli.add_option("--settings", settings, "deployment settings file (service keys, ad units, web addresses)");
    cli.add_option("--screenshot", screenshot, "save a PNG of the frame given by --screenshot-frame");
    cli.add_option("--screenshot-frame", o.screenshotFrame, "frame to capture (default 60)")->check(CLI::PositiveNumber);
    cli.add_option("--width", o.width, "window or headless width in pixels (default 540)")->check(CLI::Range(64, 8192));
    cli.add_option("--height", o.height, "window or headless height in pixels (default 960)")->check(CLI::Range(64, 8192));
    cli.add_option("--seed", o.seed, "random seed (headless runs are deterministic for a seed)");
    CLI11_PARSE(cli, argc, argv);

    o.saveDir = saveDir.empty() ? DefaultSaveDir() : std::filesystem::path(saveDir);
    o.dataDir = dataDir.empty() ? DefaultDataDir(argv[0]) : std::filesystem::path(dataDir);
    o.settingsFile = settings;
    o.screenshot = screenshot;

    figura::GameApp app(std::move(o));
    if (!app.Boot()) return 1;
    return app.Run();
}
