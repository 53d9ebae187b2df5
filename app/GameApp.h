#pragma once

#include "app/AppOptions.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/render/Display.h"
#include "engine/render/PlatformEvent.h"

#include <memory>
#include <optional>
#include <vector>

namespace figura {

namespace engine {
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
    /// The window or headless surface (tests inject window events through it).
    [[nodiscard]] engine::Display& GetDisplay() { return *display; }

    /// The narrowest and widest frame the game lays out for (width / height); a window of any other shape
    /// shows the frame with a border around it.
    static constexpr float MIN_ASPECT = 9.0f / 21.0f;
    static constexpr float MAX_ASPECT = 3.0f / 4.0f;

private:
    void AddSystems();
    void LoadContent();
    void OnWindowEvent(const engine::PlatformEvent& event);
    void SetBackground(bool background);
    void SaveWindowPlacement();

    AppOptions options;
    engine::ComponentRegistry registry;
    std::unique_ptr<engine::Display> display;
    std::unique_ptr<engine::PrefsStore> prefs;
    std::unique_ptr<engine::Scene> scene;
    std::vector<engine::PlatformEvent> events;
    std::optional<engine::WindowPlacement> savedPlacement;
    long frame = 0;
};

} // namespace figura
