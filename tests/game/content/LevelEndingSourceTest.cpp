// A bad ending section stops the bake with one line naming the level file and the field.
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

TEST(LevelEndingSource, ABadEndingStopsTheBakeWithOneLineNamingTheField) {
    const auto baker = std::filesystem::path(FIGURA_BINARY_DIR) / "tools/figura_bake";
    if (!std::filesystem::exists(baker)) GTEST_SKIP() << "build the figura_bake target first";
    struct Case {
        const char* what;
        const char* ending; ///< the section added to level 1
        const char* field;
    };
    const Case cases[] = {
        {"unknown component", R"({"component": "LevelEndAnim_9", "object": "X"})", "ending.component"},
        {"a fade of no picture",
         R"({"component": "LevelEndAnim_24", "fade": ["Nowhere"], "object": "X",
             "pieces": [{"name": "X", "rig": "Kid", "at": [0, 0], "active": false,
                         "animations": [{"name": "a", "pose": "stand"}]}]})",
         "ending.fade[0]"},
        {"an ending object on from the start",
         R"({"component": "LevelEndAnim_24", "object": "X",
             "pieces": [{"name": "X", "rig": "Kid", "at": [0, 0], "animations": [{"name": "a", "pose": "stand"}]}]})",
         "ending.object"},
        {"a figure pose no rig has",
         R"({"component": "LevelEndAnim_24", "object": "X",
             "pieces": [{"name": "X", "rig": "Kid", "at": [0, 0], "active": false,
                         "animations": [{"name": "a", "pose": "moonwalk"}]}]})",
         "ending.pieces[0].animations[0].pose"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto dir = figura::test::FreshFolder("level-endings");
        const auto content = dir / "content";
        std::filesystem::copy(std::filesystem::path(FIGURA_SOURCE_DIR) / "content", content,
                              std::filesystem::copy_options::recursive);
        const auto level = content / "levels/Level_1.json";
        std::string text = ReadText(level);
        text.insert(text.rfind('}'), std::string(", \"ending\": ") + c.ending + "\n");
        std::ofstream(level, std::ios::trunc) << text;
        const auto out = dir / "out";
        std::filesystem::create_directories(out / "Sounds/Level");
        std::ofstream(out / "Sounds/Level/win.wav") << "";
        std::ofstream(out / "Sounds/Level/lose.wav") << "";
        const auto err = dir / "stderr.txt";
        const std::string cmd = "\"" + baker.string() + "\" --content \"" + content.string() + "\" --out \"" +
                                out.string() + "\" --only levels 2> \"" + err.string() + "\"";
        EXPECT_NE(std::system(cmd.c_str()), 0);
        const std::string lines = ReadText(err);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
        EXPECT_NE(lines.find("levels/Level_1.json"), std::string::npos) << lines;
        EXPECT_NE(lines.find(c.field), std::string::npos) << lines;
        std::filesystem::remove_all(dir);
    }
}
