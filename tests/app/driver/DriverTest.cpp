/*
 * Checks the driver's command protocol inside the test process, on a small scene with one button
 * that bumps a counter. Each test sends command lines through Answer and compares the JSON that
 * comes back with the state of the live scene, which it also changes directly to set up a case.
 * Refused commands must leave the frame count alone and the driver usable. The last test runs on
 * the game's own scene instead and is skipped if that data is not there.
 */
#include "app/Driver.h"

#include "engine/assets/Assets.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "tests/app/driver/DriverTestScene.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

namespace figura::test {
namespace {

using nlohmann::json;

// The driver is built from the fixture's app, so `game` has to be declared before `driver`:
// members are constructed in that order and destroyed in reverse.
class DriverTest : public ::testing::Test {
protected:
    DriverTest() : game(OnData()), driver(game.App()) {
        BuildButtonScene(game.App());
        game.Frames(2); // laid out once, so the button has its place on screen
    }
    // Looks the component up on each call and dereferences it unchecked, so the scene must still
    // hold the Counter object.
    TestCounter& Counter() { return *game.Scene().Find("Counter")->GetComponent<TestCounter>(); }

    GameFixture game;
    Driver driver;
};

// One command line the driver must refuse, with the text that shows it was refused for the right
// reason.
struct BadCommand {
    const char* line;
    const char* errorHas; ///< a piece of the error text
};

// The limits are 36000 frames and 600 seconds, so 36001 is the first frame count refused.
// 18446744073709551615 is the largest unsigned 64-bit value and would become -1 in a signed cast;
// it has to fail the range check, while 1e300 and 2.5 already fail as not being whole numbers.
// Several rows differ only in which part is wrong, so the error text tells them apart.
const BadCommand BAD_COMMANDS[] = {
    {"this is not json", "not a JSON line"},
    {"[1, 2]", "JSON object"},
    {R"({"n": 3})", "cmd"},
    {R"({"cmd": 5})", "cmd"},
    {R"({"cmd": "fly"})", "unknown command"},
    {R"({"cmd": "frames"})", "missing \"n\""},
    {R"({"cmd": "frames", "n": "ten"})", "whole number"},
    {R"({"cmd": "frames", "n": -1})", "between 0 and"},
    {R"({"cmd": "frames", "n": 2.5})", "whole number"},
    {R"({"cmd": "frames", "n": 1e300})", "whole number"},
    {R"({"cmd": "frames", "n": 36001})", "between 0 and 36000"},
    {R"({"cmd": "frames", "n": 18446744073709551615})", "between 0 and"},
    {R"({"cmd": "wait", "seconds": 1e9})", "between 0 and 600"},
    {R"({"cmd": "wait", "seconds": -0.5})", "between 0 and"},
    {R"({"cmd": "wait"})", "missing \"seconds\""},
    {R"({"cmd": "get", "field": "clicks"})", "missing \"component\""},
    {R"({"cmd": "get", "component": "NoSuchThing", "field": "x"})", "unknown component"},
    {R"({"cmd": "get", "component": "TestCounter", "field": "nope"})",
     "no registered field \"nope\" (fields: label, clicks)"},
    {R"({"cmd": "get", "component": "TestCounter", "field": 7})", "must be a text"},
    {R"({"cmd": "get", "component": "TestCounter", "field": "clicks", "path": "No/Such"})", "no object at"},
    {R"({"cmd": "get", "component": "TestCounter", "field": "clicks", "path": "Canvas"})", "has no TestCounter"},
    {R"({"cmd": "get", "component": "Camera", "field": "orthographicSize", "path": ["Main Camera"]})",
     "must be a text"},
    {R"({"cmd": "find"})", "\"name\" or \"component\""},
    {R"({"cmd": "find", "component": "NoSuchThing"})", "unknown component"},
    {R"({"cmd": "tap"})", "\"path\" or \"bound\""},
    {R"({"cmd": "tap", "path": "Nowhere/At/All"})", "no object at"},
    {R"({"cmd": "tap", "bound": "TestCounter"})", "Component.Operation"},
    {R"({"cmd": "tap", "bound": "NoSuchThing.Go"})", "unknown component"},
    {R"({"cmd": "tap", "bound": "TestCounter.Fly"})", "no operation \"Fly\""},
    {R"({"cmd": "tap", "bound": "Button.Click"})", "no active button calls"},
    {R"({"cmd": "pointer", "action": "down"})", "\"x\" and \"y\""},
    {R"({"cmd": "pointer", "action": "jump", "x": 1, "y": 1})", "down, move or up"},
    {R"({"cmd": "pointer", "action": "down", "x": 1e300, "y": 0})", "within"},
    {R"({"cmd": "pointer", "action": "down", "world": [1]})", "[x, y]"},
    {R"({"cmd": "drag", "from": [0, 0]})", "\"from\" and \"to\""},
    {R"({"cmd": "drag", "from": [0, 0], "to": {"path": "Nowhere"}})", "no object at"},
    {R"({"cmd": "drag", "from": [0, 0], "to": [1, 1], "seconds": 1e6})", "between 0 and 600"},
    {R"({"cmd": "ad", "action": "maybe"})", "watch, close or none"},
    {R"({"cmd": "ad"})", "missing \"action\""},
    {R"({"cmd": "screenshot"})", "missing \"file\""},
    {R"({"cmd": "screenshot", "file": ""})", "empty"},
    {R"({"cmd": "events", "since": -3})", "between 0 and"},
};

// Each bad line is followed by a good one on the same driver, so damage left by a refusal shows up
// at once. The frame count must stay at `before` after the refusal and reach before + 1 after the
// good command.
TEST_F(DriverTest, BadCommandsAnswerAnErrorAndTheGameGoesOn) {
    for (const BadCommand& c : BAD_COMMANDS) {
        // Adds the command to any failure message, since all rows share the same checks.
        SCOPED_TRACE(c.line);
        const long before = game.App().FrameCount();
        const json a = Answer(driver, c.line);
        EXPECT_EQ(a["ok"], false);
        ASSERT_TRUE(a["error"].is_string());
        EXPECT_NE(a["error"].get<std::string>().find(c.errorHas), std::string::npos) << a["error"];
        EXPECT_EQ(game.App().FrameCount(), before) << "a refused command must not run frames";
        const json good = Answer(driver, R"({"cmd": "frames", "n": 1, "id": 42})");
        EXPECT_EQ(good["ok"], true);
        EXPECT_EQ(good["id"], 42);
        EXPECT_EQ(good["frame"], before + 1);
    }
    EXPECT_FALSE(driver.QuitRequested());
}

// the id is echoed back: nested 5,000 deep, copying it overflowed the stack
TEST_F(DriverTest, DeeplyNestedCommandIsRefusedAndTheGameGoesOn) {
    // The brackets balance, so the line is valid JSON and depth is the only ground for refusing
    // it.
    const std::string line =
        R"({"cmd": "frames", "n": 1, "id": )" + std::string(5000, '[') + std::string(5000, ']') + "}";
    const long before = game.App().FrameCount();
    const json a = Answer(driver, line);
    EXPECT_EQ(a["ok"], false);
    EXPECT_NE(a["error"].get<std::string>().find("nested deeper than"), std::string::npos) << a["error"];
    // The refusal leaves the id out, because echoing it would mean copying the deep value.
    EXPECT_FALSE(a.contains("id"));
    EXPECT_EQ(game.App().FrameCount(), before);
    // Moderate nesting is still allowed: an id three arrays deep comes back unchanged.
    EXPECT_EQ(Answer(driver, R"({"cmd": "frames", "n": 1, "id": [[["a"]]]})")["id"], json::parse(R"([[["a"]]])"));
}

TEST_F(DriverTest, FindReportsPlaceAndSizeOnScreen) {
    const json byName = Answer(driver, R"({"cmd": "find", "name": "Button"})");
    ASSERT_EQ(byName["objects"].size(), 1u);
    const json& b = byName["objects"][0];
    EXPECT_EQ(b["path"], "Canvas/Button");
    EXPECT_EQ(b["active"], true);
    // The button sits in the middle of the 540x960 screen, at (270, 480). Its 300x200 canvas units
    // are drawn at half scale, which gives 150x100 pixels.
    EXPECT_NEAR(b["screen"][0].get<double>(), 270.0, 0.5);
    EXPECT_NEAR(b["screen"][1].get<double>(), 480.0, 0.5);
    EXPECT_NEAR(b["size"][0].get<double>(), 150.0, 0.5);
    EXPECT_NEAR(b["size"][1].get<double>(), 100.0, 0.5);
    EXPECT_NE(std::find(b["components"].begin(), b["components"].end(), "Button"), b["components"].end());

    // Deactivated directly in the scene, so the next find has to report an object that is present
    // but switched off.
    game.Scene().Find("Counter")->SetActive(false);
    const json byType = Answer(driver, R"({"cmd": "find", "component": "TestCounter"})");
    ASSERT_EQ(byType["objects"].size(), 1u) << "inactive objects are found too";
    EXPECT_EQ(byType["objects"][0]["active"], false);
    EXPECT_TRUE(Answer(driver, R"({"cmd": "find", "name": "Nobody"})")["objects"].empty());
}

TEST_F(DriverTest, GetReadsConfiguredAndRunTimeFieldsAsJson) {
    // Set on the component itself rather than by a click, so get must read the live value and not
    // a configured one.
    Counter().clicks = 7;
    const json clicks = Answer(driver, R"({"cmd": "get", "component": "TestCounter", "field": "clicks"})");
    EXPECT_EQ(clicks["value"], 7);
    // The command gave no path, so the answer names the object that the driver picked.
    EXPECT_EQ(clicks["path"], "Counter");
    EXPECT_EQ(Answer(driver, R"({"cmd": "get", "component": "TestCounter", "field": "label"})")["value"], "counter");
    const json button =
        Answer(driver, R"({"cmd": "get", "component": "Button", "field": "interactable", "path": "Canvas/Button"})");
    EXPECT_EQ(button["value"], true);
    const json onClick = Answer(driver, R"({"cmd": "get", "component": "Button", "field": "onClick"})");
    // The test accepts either an array or an object here and only requires the bound operation's
    // name somewhere inside.
    EXPECT_TRUE(onClick["value"].is_array() || onClick["value"].is_object()) << onClick.dump();
    EXPECT_NE(onClick["value"].dump().find("Bump"), std::string::npos);
    // Without "field" the command returns the registered fields together, keyed by name under
    // "fields".
    const json all = Answer(driver, R"({"cmd": "get", "component": "TestCounter"})");
    EXPECT_EQ(all["fields"]["clicks"], 7);
    EXPECT_EQ(all["fields"]["label"], "counter");
}

// The answer reports what the pointer struck, and the counter shows that the press and release
// really reached the button's onClick.
TEST_F(DriverTest, TapByPathGoesThroughThePointer) {
    const json a = Answer(driver, R"({"cmd": "tap", "path": "Canvas/Button"})");
    ASSERT_EQ(a["ok"], true) << a.dump();
    EXPECT_EQ(a["hit"]["path"], "Canvas/Button");
    EXPECT_EQ(a["hit"]["layer"], "ui");
    EXPECT_EQ(Counter().clicks, 1);
    // beside the button the pointer hits nothing and clicks nothing
    Answer(driver, R"({"cmd": "pointer", "action": "down", "x": 10, "y": 10})");
    // The button spans x 195 to 345 and y 430 to 530, so a press and release at (10, 10) miss it.
    // The hit is then null and the counter stays at 1.
    const json up = Answer(driver, R"({"cmd": "pointer", "action": "up", "x": 10, "y": 10})");
    EXPECT_TRUE(up["hit"].is_null());
    EXPECT_EQ(Counter().clicks, 1);
}

// Names the operation instead of the object: the driver looks for the button whose onClick calls
// it. "target" is the button it found and "hit" is what the pointer struck, and the two must
// agree.
TEST_F(DriverTest, TapByBoundOperationFindsTheActiveButton) {
    const json a = Answer(driver, R"({"cmd": "tap", "bound": "TestCounter.Bump"})");
    ASSERT_EQ(a["ok"], true) << a.dump();
    EXPECT_EQ(a["target"], "Canvas/Button");
    EXPECT_EQ(a["hit"]["path"], "Canvas/Button");
    EXPECT_EQ(Counter().clicks, 1);
    EXPECT_EQ(Answer(driver, R"({"cmd": "get", "component": "TestCounter", "field": "clicks"})")["value"], 1);

    // Switched off in two steps: first the button stays active but not interactable, which has its
    // own error text, then the whole object is deactivated. Neither tap may add a click.
    game.Scene().FindPath("Canvas/Button")->GetComponent<engine::Button>()->interactable = false;
    const json off = Answer(driver, R"({"cmd": "tap", "bound": "TestCounter.Bump"})");
    EXPECT_EQ(off["ok"], false);
    EXPECT_NE(off["error"].get<std::string>().find("not interactable"), std::string::npos);
    game.Scene().FindPath("Canvas/Button")->SetActive(false);
    EXPECT_EQ(Answer(driver, R"({"cmd": "tap", "bound": "TestCounter.Bump"})")["ok"], false);
    EXPECT_EQ(Counter().clicks, 1);
}

TEST_F(DriverTest, PrefsEventsAdsScreenshotAndQuit) {
    Answer(driver, R"({"cmd": "tap", "bound": "TestCounter.Bump"})");
    Answer(driver, R"({"cmd": "tap", "bound": "TestCounter.Bump"})");
    // Bump writes the count to the prefs on each click, so two taps leave 2.
    EXPECT_EQ(Answer(driver, R"({"cmd": "prefs"})")["prefs"]["clicks"], 2);
    // Copies the array out of the temporary answer; a reference into it would dangle after this
    // statement.
    const json events = Answer(driver, R"({"cmd": "events"})")["events"];
    std::vector<std::string> names;
    for (const json& e : events) names.push_back(e["name"]);
    // Searched for by name, because other events may have been sent before the first tap.
    const auto first = std::find(names.begin(), names.end(), "Bump_1");
    ASSERT_NE(first, names.end());
    ASSERT_NE(first + 1, names.end());
    EXPECT_EQ(*(first + 1), "Bump_2") << "events come in the order they were sent";
    // `names` holds one entry per event in the same order, so an index into one fits the other.
    // "since" leaves out the event with that number itself: passing the number of Bump_1 makes
    // Bump_2 the first one returned.
    const long seq = events[first - names.begin()]["seq"];
    const json later = Answer(driver, R"({"cmd": "events", "since": )" + std::to_string(seq) + "}")["events"];
    ASSERT_FALSE(later.empty());
    EXPECT_EQ(later[0]["name"], "Bump_2");

    const json ad = Answer(driver, R"({"cmd": "ad", "action": "none"})");
    EXPECT_EQ(ad["decision"], "none");
    EXPECT_TRUE(ad["ended"].is_null());

    // The path is pasted into the JSON text unescaped, so it must not contain quotes or
    // backslashes.
    const auto shot = FreshFolder("driver-shot") / "shot.png";
    EXPECT_EQ(Answer(driver, R"({"cmd": "screenshot", "file": ")" + shot.string() + R"("})")["ok"], true);
    EXPECT_GT(std::filesystem::file_size(shot), 0u);
    const json wait = Answer(driver, R"({"cmd": "wait", "seconds": 0.5})");
    // Time advances in whole frames, so the elapsed time may differ from the request by up to one
    // frame, 1/60 s.
    EXPECT_NEAR(wait["elapsed"].get<double>(), 0.5, 1.0 / 60.0);
    EXPECT_EQ(Answer(driver, R"({"cmd": "quit"})")["ok"], true);
    // Quitting is a request that the driver records; the command still gets its answer, and the
    // owner of the loop has to look at this flag.
    EXPECT_TRUE(driver.QuitRequested());
}

// The game's own scene, once the content is baked.
TEST(DriverRealScene, FindsTheGameControllerAndReadsItsLevel) {
    {
        engine::Assets probe(FIGURA_DATA_DIR);
        if (!probe.Exists("Scenes/Main")) GTEST_SKIP() << "Scenes/Main is not in " << FIGURA_DATA_DIR;
    }
    GameFixture game;
    Driver driver(game.App());
    // Lets the scene run a few frames before it is searched.
    Answer(driver, R"({"cmd": "frames", "n": 10})");
    const json found = Answer(driver, R"({"cmd": "find", "component": "GameController"})");
    ASSERT_EQ(found["ok"], true);
    ASSERT_FALSE(found["objects"].empty());
    const json level = Answer(driver, R"({"cmd": "get", "component": "GameController", "field": "currentLevelID"})");
    ASSERT_EQ(level["ok"], true) << level.dump();
    // The type is checked apart from the range, as get<int> would also convert a fraction.
    EXPECT_TRUE(level["value"].is_number_integer());
    EXPECT_GE(level["value"].get<int>(), 1);
}

} // namespace
} // namespace figura::test
