#pragma once

#include <filesystem>
#include <string>

namespace figura {

class GameApp;

/// `figura --tour DIR`: plays through the game headless the way a player would and saves a screenshot at each
/// screen worth looking at: the tutorial hand on levels 1 to 3, the HUD over a level, the win and lose popups,
/// the main menu, the level list at the top, middle and footer, and every chapter at its start and with its
/// characters placed. Runs on a save folder of its own, so nobody's progress changes.
class Tour {
public:
    /// `app` must have booted on a fresh save folder (the first launch opens level 1).
    Tour(GameApp& app, std::filesystem::path dir);

    /// Returns 0 when every screen was reached and saved; a missed one is logged and the tour goes on.
    int Run();

private:
    void Shot(const std::string& name);
    GameApp& app;
    std::filesystem::path dir;
    int missed = 0;
};

} // namespace figura
