// Bad level sources stop the bake with one line naming the level file and the field, so a level that could
// not be won, or would load broken, never reaches the game.
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

namespace {

// One edit to a copy of the level file. Only the first occurrence of from is replaced, so the
// fragment must be long enough to hit the intended place.
struct BadSource {
    const char* what;
    const char* from;   ///< text in content/levels/Level_1.json
    const char* to;     ///< replaced by this
    const char* expect; ///< the error line holds this
};

// GoogleTest finds this by argument lookup and prints the case name in its messages instead of the
// bytes of the struct.
void PrintTo(const BadSource& c, std::ostream* os) { *os << c.what; }

std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class LevelSource : public testing::TestWithParam<BadSource> {};

// Edits one fragment in a private copy of the content, runs the real baker on it through the
// shell, then checks the exit code and the captured error text.
TEST_P(LevelSource, StopsTheBakeWithOneLineNamingFileAndField) {
    const BadSource& c = GetParam();
    const auto baker = std::filesystem::path(FIGURA_BINARY_DIR) / "tools/figura_bake";
    if (!std::filesystem::exists(baker)) GTEST_SKIP() << "build the figura_bake target first";
    const auto dir = figura::test::FreshFolder("level-sources");
    const auto content = dir / "content";
    std::filesystem::copy(std::filesystem::path(FIGURA_SOURCE_DIR) / "content", content,
                          std::filesystem::copy_options::recursive);
    const auto level = content / "levels/Level_1.json";
    std::string text = Read(level);
    const auto at = text.find(c.from);
    // Fails when Level_1.json no longer contains the fragment, for instance after the level was
    // edited. Going on would make replace throw on npos. An unreadable file also ends up here, as
    // Read then returns an empty string.
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, std::string(c.from).size(), c.to);
    std::ofstream(level, std::ios::trunc) << text;
    // the level step only checks that the levels' clips were baked
    const auto out = dir / "out";
    std::filesystem::create_directories(out / "Sounds/Level");
    // Opening the stream creates the empty clip but not its folder, so the directory has to be
    // made first.
    std::ofstream(out / "Sounds/Level/win.wav") << "";
    std::ofstream(out / "Sounds/Level/lose.wav") << "";

    const auto err = dir / "stderr.txt";
    // The paths are quoted so that spaces in them survive the shell. Only stderr goes to the file,
    // so normal output can't disturb the line count.
    const std::string cmd = "\"" + baker.string() + "\" --content \"" + content.string() + "\" --out \"" +
                            out.string() + "\" --only levels 2> \"" + err.string() + "\"";
    const int rc = std::system(cmd.c_str());
    EXPECT_NE(rc, 0);
    const std::string lines = Read(err);
    // Counts newlines, so the message must end with one: an unterminated line would count as 0.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
    EXPECT_NE(lines.find("levels/Level_1.json"), std::string::npos) << lines;
    EXPECT_NE(lines.find(c.expect), std::string::npos) << lines;
    std::filesystem::remove_all(dir);
}

// Each fragment keeps the JSON well formed, so the fault lies in the values. SettleOnTheMat, for
// example, puts its own settle list in front and hands the old list to an extra key "x". Indexes
// in the expected text follow from the edit: "moonwalk" is added after the third pose and becomes
// poses[3], and "BaseChar" is the second hint, hints[1]. The closing lambda turns what into the
// test name suffix, so those names must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelSource,
    testing::Values(
        BadSource{"UnknownPose", "\"arms-up\"], \"win\"", "\"arms-up\", \"moonwalk\"], \"win\"",
                  "characters[0].poses[3]"},
        BadSource{"StartingPoseWins", "\"win\": [\"arms-up\"]", "\"win\": [\"wave\"]", "characters[0].win[0]"},
        BadSource{"SettleOnTheMat", "\"settle\": [", "\"settle\": [1.5, -2.0], \"x\": [", "characters[0].settle"},
        BadSource{"NotInTheCast", "\"name\": \"Boy\"", "\"name\": \"BaseChar_Girl\"", "characters[0].name"},
        BadSource{"HintOfAStranger", "\"props\": [", "\"hints\": [\"Boy\", \"BaseChar\"], \"props\": [", "hints[1]"},
        BadSource{"CharacterWithoutHint", "\"props\": [", "\"hints\": [], \"props\": [", "hints"},
        BadSource{"UnknownScript", "\"type\": \"Level_1_Delay\"", "\"type\": \"Level_99\"",
                  "behaviours.scripts[0].type"},
        BadSource{"HiddenStranger", "\"hidden\": [\"Prop2_flowers\"]", "\"hidden\": [\"Prop9_moon\"]",
                  "behaviours.hidden[0]"},
        BadSource{"SpotOffScreen", "\"behaviours\": {", "\"behaviours\": {\"spot\": [9, 0], ", "behaviours.spot"}),
    [](const testing::TestParamInfo<BadSource>& info) { return std::string(info.param.what); });

} // namespace
