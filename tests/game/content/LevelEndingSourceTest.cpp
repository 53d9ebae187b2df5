// A bad ending section stops the bake with one line naming the level file and the field.
#include "tests/support/Baker.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Returns the whole file as one string. A file that can't be opened gives an empty string, not an
// error.
std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

TEST(LevelEndingSource, ABadEndingStopsTheBakeWithOneLineNamingTheField) {
    if (!std::filesystem::exists(std::filesystem::path(FIGURA_BINARY_DIR) / "tools/figura_bake"))
        GTEST_SKIP() << "build the figura_bake target first";
    struct Case {
        const char* what;
        // Raw JSON text, spliced into the level file as it stands.
        const char* ending; ///< the section added to level 1
        // Path of the field the error line must contain, with list positions counted from zero.
        const char* field;
    };
    // In the third case piece X lacks the "active": false that the second and fourth carry, and
    // that alone has to be reported against ending.object.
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
        // All cases share the same assertion lines, so the trace is what tells which case failed.
        SCOPED_TRACE(c.what);
        const auto dir = figura::test::FreshFolder("level-endings");
        const auto content = dir / "content";
        std::filesystem::copy(figura::test::CONTENT, content, std::filesystem::copy_options::recursive);
        const auto level = content / "levels/Level_1.json";
        std::string text = ReadText(level);
        // The last closing brace ends the root object, so the section becomes its final member:
        // {"a": 1} turns into {"a": 1, "ending": {...} }. The leading comma relies on the root
        // already having a member.
        text.insert(text.rfind('}'), std::string(", \"ending\": ") + c.ending + "\n");
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the baker starts.
        std::ofstream(level, std::ios::trunc) << text;
        const auto out = dir / "out";
        // the level step only checks that the levels' clips were baked
        std::filesystem::create_directories(out / "Sounds/Level");
        std::ofstream(out / "Sounds/Level/win.wav") << "";
        std::ofstream(out / "Sounds/Level/lose.wav") << "";
        const figura::test::BakeResult r = figura::test::RunBaker(content, out, "--only levels");
        EXPECT_NE(r.exitCode, 0);
        // ASSERT rather than EXPECT, because the next checks index errorLines[0]. A failure here
        // leaves the test at once, skipping later cases and keeping the folder for inspection.
        ASSERT_EQ(r.errorLines.size(), 1u);
        EXPECT_NE(r.errorLines[0].find("levels/Level_1.json"), std::string::npos) << r.errorLines[0];
        EXPECT_NE(r.errorLines[0].find(c.field), std::string::npos) << r.errorLines[0];
        std::filesystem::remove_all(dir);
    }
}
