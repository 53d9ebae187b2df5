#pragma once

#include "app/AppOptions.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Scene.h"

#include <memory>

namespace figura {

namespace engine {
class Display;
class PrefsStore;
} // namespace engine

/// The running game: opens the display, builds the scene with its engine systems, loads the content and
/// drives the frame loop (real time in a window, fixed steps headless).
class GameApp {
public:
    explicit GameApp(AppOptions options);
    ~GameApp();
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    /// False, with one log line, when nothing can be shown at all.
    bool Boot();
    /// Runs until quit or the frame limit; returns the process exit code.
    int Run();
    /// One frame of `dt` seconds: platform events, simulation, drawing. False once quit was asked.
    bool Frame(float dt);

    [[nodiscard]] engine::Scene& GetScene() { return *scene; }
    [[nodiscard]] const engine::ComponentRegistry& Registry() const { return registry; }
    /// Tools and tests may register extra component types after boot (lookups only; the scene is built).
    [[nodiscard]] engine::ComponentRegistry& Registry() { return registry; }
    [[nodiscard]] const AppOptions& Options() const { return options; }
    [[nodiscard]] engine::PrefsStore& Prefs() { return *prefs; }
    [[nodiscard]] long FrameCount() const { return frame; }
    bool SaveScreenshot(const std::filesystem::path& file);

private:
    void AddSystems();
    void LoadContent();

    AppOptions options;
    engine::ComponentRegistry registry;
    std::unique_ptr<engine::Display> display;
    std::unique_ptr<engine::PrefsStore> prefs;
    std::unique_ptr<engine::Scene> scene;
    long frame = 0;
    bool screenshotFailed = false; ///< the --screenshot frame's picture could not be written
};

} // namespace figura
