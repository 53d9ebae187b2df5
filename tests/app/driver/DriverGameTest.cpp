/*
 * Drives whole sessions through driver commands and judges the result by the JSON answers alone.
 * The first test runs in this process on the baked data: it finds the characters and silhouettes,
 * solves the level, then compares the stored prefs and the event order. The process tests start
 * the built executable with its streams redirected to files, and check the exit status, the answer
 * lines and the error text. Tests whose data or binary is not there are skipped.
 */
#include "app/Driver.h"
#include "engine/assets/Assets.h"
#include "tests/app/driver/DriverTestScene.h"
#include "tests/support/GameFixture.h"
#include "tests/support/TextFiles.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace figura::test {
namespace {

using nlohmann::json;

// The find command also reports inactive objects, so they are filtered out here. An answer with no
// "objects" gives an empty list rather than an exception.
std::vector<json> ActiveObjects(Driver& d, const char* component) {
    std::vector<json> out;
    const json a = Answer(d, json{{"cmd", "find"}, {"component", component}}.dump());
    for (const json& o : a.value("objects", json::array()))
        if (o["active"] == true) out.push_back(o);
    return out;
}

// If the get command is refused, the answer has no "value" and indexing it yields null, which
// callers see as a JSON value of size 0.
json Field(Driver& d, const char* component, const std::string& path, const char* field) {
    return Answer(d, json{{"cmd", "get"}, {"component", component}, {"path", path}, {"field", field}}.dump())["value"];
}

// Plays level 1 through driver commands only, the way a test tool would: pose each character by tapping it
// until its pose is one its silhouette wants, then drag it onto the silhouette.
TEST(DriverGame, WinsLevelOneAndMovesOnWithDriverCommandsOnly) {
    {
        // The probe lives in its own block, so it is gone before the fixture opens the same data.
        engine::Assets probe(FIGURA_DATA_DIR);
        if (!probe.Exists("Levels/Level_1") || !probe.Exists("Scenes/Main"))
            GTEST_SKIP() << "Levels/Level_1 is not in " << FIGURA_DATA_DIR;
    }
    GameFixture game;
    Driver d(game.App());
    Answer(d, R"({"cmd": "wait", "seconds": 3})");
    // Taken before the first move, so any later difference comes from playing the level.
    const json prefsBefore = Answer(d, R"({"cmd": "prefs"})")["prefs"];

    const auto targets = ActiveObjects(d, "TargetShape");
    const auto chars = ActiveObjects(d, "CharController");
    ASSERT_FALSE(targets.empty());
    ASSERT_FALSE(chars.empty());
    for (size_t i = 0; i < chars.size(); ++i) {
        const std::string charPath = chars[i]["path"];
        // Characters and silhouettes are paired by index, and surplus characters share the last
        // silhouette: with 3 characters and 2 silhouettes the pairs are 0-0, 1-1 and 2-1. The
        // check for an empty list above keeps size() - 1 from wrapping around.
        const std::string targetPath = targets[std::min(i, targets.size() - 1)]["path"];
        const json wanted = Field(d, "TargetShape", targetPath, "requiredWinningPos");
        const size_t poses = std::max<size_t>(1, Field(d, "CharController", charPath, "posAnimNameHolderList").size());
        // Reads the current pose afresh on each call, since every tap may change it. An empty list
        // of wanted poses accepts any pose.
        auto posed = [&] {
            const json now = Field(d, "CharController", charPath, "currentAnimName");
            return wanted.empty() || std::find(wanted.begin(), wanted.end(), now) != wanted.end();
        };
        // The pose is tested before each tap, so a character that already fits is left alone. The
        // number of poses bounds the loop: with 3 poses there are at most 3 taps, even if none of
        // them fits.
        for (size_t t = 0; t < poses && !posed(); ++t) {
            ASSERT_EQ(Answer(d, json{{"cmd", "tap"}, {"path", charPath}}.dump())["ok"], true);
            Answer(d, R"({"cmd": "wait", "seconds": 0.6})");
        }
        // The loop also ends when its taps run out, so the pose is checked once more before
        // dragging.
        ASSERT_TRUE(posed()) << charPath << " never took a pose of " << wanted.dump();
        const json drag = Answer(
            d, json{{"cmd", "drag"}, {"from", {{"path", charPath}}}, {"to", {{"path", targetPath}}}, {"seconds", 0.6}}
                   .dump());
        ASSERT_EQ(drag["ok"], true) << drag.dump();
        Answer(d, R"({"cmd": "wait", "seconds": 1})");
    }
    Answer(d, R"({"cmd": "wait", "seconds": 4})");
    ASSERT_FALSE(ActiveObjects(d, "WinPopup").empty()) << "the win popup shows";
    EXPECT_NE(Answer(d, R"({"cmd": "prefs"})")["prefs"], prefsBefore) << "winning stores progress";

    const json next = Answer(d, R"({"cmd": "tap", "bound": "WinPopup.OnClickNextLevel"})");
    ASSERT_EQ(next["ok"], true) << next.dump();
    Answer(d, R"({"cmd": "wait", "seconds": 3})");
    const json prefs = Answer(d, R"({"cmd": "prefs"})")["prefs"];
    EXPECT_EQ(prefs.value("CurrentLevelKey", 0), 2) << prefs.dump();
    EXPECT_EQ(prefs.value("BiggestPlayLevelKey", 0), 2) << prefs.dump();
    std::vector<std::string> names;
    const json events = Answer(d, R"({"cmd": "events"})"); // kept: a range over a temporary's member dangles
    for (const json& e : events["events"]) names.push_back(e["name"]);
    // The second search starts at the first match, so a LevelLoaded_02 sent only before
    // LevelLoaded_01 would not count.
    const auto one = std::find(names.begin(), names.end(), "LevelLoaded_01");
    ASSERT_NE(one, names.end()) << fmt::format("{}", fmt::join(names, ", ")) << events.dump();
    EXPECT_NE(std::find(one, names.end(), "LevelLoaded_02"), names.end()) << "level 2 loads after level 1";
}

std::filesystem::path FiguraExe() { return std::filesystem::path(FIGURA_BINARY_DIR) / "app" / "figura"; }

// The executable itself: standard output holds exactly one JSON answer per command, logs go elsewhere.
TEST(DriverProcess, AnswersOneJsonLinePerCommandOnStandardOutput) {
    if (!std::filesystem::exists(FiguraExe())) GTEST_SKIP() << "build the figura target first";
    const auto dir = FreshFolder("driver-process");
    const auto in = dir / "commands.jsonl";
    {
        std::ofstream cmds(in, std::ios::binary);
        // Nine input lines, one of them blank, cover good commands, broken JSON, an overlong line
        // and a number out of range. The blank line gets no answer and the one after quit is not
        // read, which leaves seven answers.
        cmds << R"({"cmd": "frames", "n": 2})"
             << "\n"
             << "not json\n\n"
             << std::string(Driver::MAX_LINE_BYTES + 10, 'x') << "\n"
             << R"({"cmd": "find", "name": "Main Camera"})"
             << "\n"
             << R"({"cmd": "frames", "n": 1e12})"
             << "\n"
             << R"({"cmd": "info"})"
             << "\n"
             << R"({"cmd": "quit"})"
             << "\n"
             << R"({"cmd": "frames", "n": 1})"
             << "\n"; // after quit: never read
    }
    // The dummy SDL drivers let the process run without a display or sound device. Standard output
    // and standard error go to separate files, so a log line that strayed among the answers would
    // break the count below.
    const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + FiguraExe().string() +
                            "' --drive --headless --data '" + EmptyData().string() + "' --save-dir '" +
                            (dir / "save").string() + "' --record '" + (dir / "s.jsonl").string() + "' < '" +
                            in.string() + "' > '" + (dir / "out").string() + "' 2> '" + (dir / "err").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << Slurp(dir / "err");
    const auto answers = Lines(Slurp(dir / "out"));
    ASSERT_EQ(answers.size(), 7u) << Slurp(dir / "out");
    // In input order without the blank line: frames, broken JSON, overlong line, find, frames
    // 1e12, info, quit.
    const bool expectOk[] = {true, false, false, true, false, true, true};
    for (size_t i = 0; i < answers.size(); ++i) {
        // With exceptions turned off, a line that is not JSON parses to a discarded value, so the
        // next check fails and prints the line instead of throwing.
        const json a = json::parse(answers[i], nullptr, false);
        ASSERT_TRUE(a.is_object()) << answers[i];
        EXPECT_EQ(a["ok"], expectOk[i]) << answers[i];
    }
    EXPECT_EQ(json::parse(answers[3])["objects"].size(), 1u);
    EXPECT_NE(answers[2].find("longer than"), std::string::npos);
    EXPECT_FALSE(Slurp(dir / "err").empty()) << "logs go to standard error";
    // the recording of that session is a valid session file
    const auto rec = Lines(Slurp(dir / "s.jsonl"));
    ASSERT_GE(rec.size(), 2u);
    EXPECT_EQ(json::parse(rec.front())["format"], "figura-session");
    // Only the first command ran frames, two of them; the 1e12 request was refused and the last
    // line came after quit.
    EXPECT_EQ(json::parse(rec.back())["end"], 2);
}

TEST(DriverProcess, MalformedReplayFileGivesOneErrorLine) {
    if (!std::filesystem::exists(FiguraExe())) GTEST_SKIP() << "build the figura target first";
    const auto dir = FreshFolder("replay-process");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // process reads it.
    std::ofstream(dir / "bad.jsonl") << "{\"format\":\"figura-session\",\"version\":1}\n";
    const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + FiguraExe().string() + "' --replay '" +
                            (dir / "bad.jsonl").string() + "' > '" + (dir / "out").string() + "' 2> '" +
                            (dir / "err").string() + "'";
    EXPECT_NE(std::system(cmd.c_str()), 0);
    const auto err = Lines(Slurp(dir / "err"));
    ASSERT_EQ(err.size(), 1u) << Slurp(dir / "err");
    EXPECT_NE(err[0].find("bad.jsonl:1:"), std::string::npos) << err[0];
}

} // namespace
} // namespace figura::test
