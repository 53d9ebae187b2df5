#include "engine/core/Log.h"
#include "engine/core/Scene.h"

#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
    using namespace figura::engine;
    CLI::App app{"figura: a puzzle game of poses and silhouettes"};
    bool headless = false;
    int frames = -1;
    std::string saveDir;
    app.add_flag("--headless", headless, "run without window or audio device");
    app.add_option("--frames", frames, "stop after this many frames");
    app.add_option("--save-dir", saveDir, "where progress is kept");
    CLI11_PARSE(app, argc, argv);

    Scene scene;
    for (int i = 0; frames < 0 || i < frames; ++i) scene.Tick(1.0f / 60.0f);
    Log::Info("figura: {} frames", frames);
    return 0;
}
