#pragma once

#include "app/GameApp.h"
#include "engine/core/Math.h"

#include <filesystem>
#include <memory>
#include <string_view>

namespace figura::test {

/// The real game, headless, for scenario tests: every engine system, the services' stand-ins, the
/// preference store in a fresh folder per test, and the content folder of the test's choosing. Drive it the
/// way a player does: pointer events in screen pixels, then frames.
class GameFixture {
public:
    struct Options {
        /// The baked content by default; a test may point at its own fixture content.
        std::filesystem::path dataDir = FIGURA_DATA_DIR;
        /// Keep the save folder of an earlier fixture (a restart); empty: a new one.
        std::filesystem::path saveDir;
        /// Deployment settings file (service stand-ins); empty: the built-in defaults.
        std::filesystem::path settingsFile;
        int width = 540;
        int height = 960;
        unsigned long long seed = 0x5eed;
        /// A real window (the dummy video driver in CI) with silent audio, for tests that inject window
        /// events; frames still run on the fixed step.
        bool window = false;
    };

    GameFixture();
    explicit GameFixture(Options options);
    ~GameFixture();
    GameFixture(const GameFixture&) = delete;
    GameFixture& operator=(const GameFixture&) = delete;

    [[nodiscard]] GameApp& App() { return *app; }
    [[nodiscard]] engine::Scene& Scene() { return app->GetScene(); }
    [[nodiscard]] const std::filesystem::path& SaveDir() const { return saveDir; }

    /// Runs n frames of 1/60 s (or `dt`).
    void Frames(int n, float dt = 1.0f / 60.0f);
    /// Runs frames until `seconds` of game time have passed.
    void Seconds(float seconds, float dt = 1.0f / 60.0f);
    /// Runs frames until the loaded level can be played: its story walk (if it has one) is over and its
    /// input is free. False when no level is loaded or it is still not playable after `maxSeconds`.
    bool WaitUntilPlayable(float maxSeconds = 10.0f);

    void PointerDown(engine::Vec2 screen);
    void PointerMove(engine::Vec2 screen);
    void PointerUp(engine::Vec2 screen);
    /// Press, one frame, release, one frame.
    void Tap(engine::Vec2 screen);
    /// Press at `from`, moves over `seconds`, release at `to` (screen pixels).
    void Drag(engine::Vec2 from, engine::Vec2 to, float seconds = 0.3f, float dt = 1.0f / 60.0f);
    /// Screen pixels of a world point through the main camera.
    [[nodiscard]] engine::Vec2 ToScreen(engine::Vec2 world);
    /// Screen centre of a UI element (its RectTransform) or of a world object.
    [[nodiscard]] engine::Vec2 ScreenCentreOf(const engine::GameObject& obj);
    /// Taps the centre of the object found at `path`; fails the test when there is none.
    void TapObject(std::string_view path);

    /// Makes a resource of the content folder under `parent` (null: a scene root).
    engine::GameObject* Instantiate(std::string_view resourcePath, engine::GameObject* parent = nullptr);

private:
    std::filesystem::path saveDir;
    bool ownsSaveDir = false;
    std::unique_ptr<GameApp> app;
};

/// Saves what the game shows as FIGURA_SCREENSHOT_DIR/`name` when that variable is set, for a person to look at.
void KeepPicture(GameApp& app, std::string_view name);

/// A fresh, empty folder under the build's test output, unique to this process and call.
std::filesystem::path FreshFolder(std::string_view name);

} // namespace figura::test
