/*
 * Builds a small content folder on disk for flow tests and returns its path. It copies a fixture
 * scene, writes settings with short advertisement times, and generates three description files for
 * each of 70 levels from one JSON template.
 */
#include "tests/game/flow/FlowContent.h"

#include "tests/support/GameFixture.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace figura::test {

namespace {

// Creates the parent folders first, since opening a file stream doesn't. An existing file is
// overwritten.
void Write(const std::filesystem::path& file, const nlohmann::json& j) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << j.dump(1);
}

// Smallest level tree used here: a root with one Level component and one child. Both focus fields
// refer to that child by name, so renaming it means changing all three places.
nlohmann::json LevelDescription(const std::string& name, int levelType, int lives = 3) {
    using nlohmann::json;
    json level = {
        {"charToBePoseCount", 1},
        {"maxWrongAnswer", lives},
        {"levelType", levelType},
        {"focus", "Focus"},
        {"loseFocus", "Focus"},
        {"OnLoseEvent", json::array({{{"target", "."}, {"component", "Level"}, {"operation", "LoseGameInit"}}})}};
    return {{"version", 1},
            {"name", name},
            {"root",
             {{"components", json::array({{{"type", "Level"}, {"fields", level}}})},
              {"children", json::array({{{"name", "Focus"}, {"position", {0, 1}}}})}}}};
}

} // namespace

std::filesystem::path MakeFlowContent() {
    const auto dir = FreshFolder("flow-content");
    std::filesystem::create_directories(dir / "Scenes");
    std::filesystem::copy_file(std::filesystem::path(FIGURA_SOURCE_DIR) / "tests/game/flow/fixtures/FlowScene.json",
                               dir / "Scenes/Main.json");
    // short advertisements keep the scenarios quick; the player still watches each one to its end
    Write(dir / "settings.json",
          {{"version", 1}, {"ads", {{"interstitialSeconds", 0.5}, {"rewardedSeconds", 1.0}, {"loadDelay", 0.1}}}});
    for (int n = 1; n <= 70; ++n) {
        const std::string id = std::to_string(n);
        // level 9 allows five wrong drops, the others the usual three; 3, 27 and 38 end with their own scene
        const int type = n == 3 || n == 27 || n == 38 ? 2 : 0;
        // Only this main file gets the special type and lives. For n = 9 it allows 5 wrong
        // answers, while the Ads and NoIntro files keep the default 3; for n = 27 the three types
        // are 2, 1 and 0.
        Write(dir / "Levels" / ("Level_" + id + ".json"), LevelDescription("Level_" + id, type, n == 9 ? 5 : 3));
        Write(dir / "Levels/LevelAds" / ("Level_" + id + "_Ads.json"), LevelDescription("Level_" + id + "_Ads", 1));
        Write(dir / "Levels/NonIntro" / ("Level_" + id + "_NoIntro.json"),
              LevelDescription("Level_" + id + "_NoIntro", 0));
    }
    return dir;
}

} // namespace figura::test
