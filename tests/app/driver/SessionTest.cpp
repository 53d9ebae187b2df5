/*
 * Records driver commands played into a small button scene, replays the file in fresh games and
 * compares what each run leaves behind; the other tests feed the loader damaged, missing and
 * endless input. Capture and Replay both end in an EndState, so a recorded run and its replays are
 * compared by the same four values. The session file holds inputs and start conditions but not the
 * scene, so both sides must build the same scene on the same data folder before the first recorded
 * frame.
 */
#include "app/Driver.h"
#include "app/SessionRecorder.h"
#include "app/SessionReplay.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/RenderDevice.h"
#include "sdk/ServiceHub.h"
#include "tests/app/driver/DriverTestScene.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace figura::test {
namespace {

using nlohmann::json;

// Binary mode keeps the bytes as they are on disk, so equal strings mean equal files. A file that
// cannot be opened gives an empty string and no error.
std::string ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

/// What a session leaves behind.
struct EndState {
    json prefs;
    std::vector<std::string> events; ///< "seq name time"
    std::string screenshot;
    long frame = 0;
};

// Must run while the game is still alive. A failed screenshot is reported, but the rest is still
// captured.
EndState Capture(GameApp& app, const std::filesystem::path& shot) {
    EndState s;
    s.prefs = app.Prefs().Entries();
    // Number, name and time go into one string, so an event that comes in another order or at
    // another printed time fails the comparison.
    for (const auto& e : app.GetScene().GetSystem<sdk::ServiceHub>()->LocalAnalyticsService().SentEvents())
        s.events.push_back(std::to_string(e.seq) + " " + e.name + " " + std::to_string(e.time));
    EXPECT_TRUE(app.SaveScreenshot(shot));
    s.screenshot = ReadBytes(shot);
    s.frame = app.FrameCount();
    return s;
}

// A file that does not load fails the test and gives a default EndState. EXPECT is used because
// the ASSERT macros cannot return from a function that has a result.
EndState Replay(const std::filesystem::path& file, const std::filesystem::path& data) {
    std::string error;
    const auto session = SessionReplay::Load(file, error);
    EXPECT_TRUE(session) << error;
    if (!session) return {};
    GameFixture::Options o = OnData(data);
    o.saveDir = FreshFolder("replay-save");
    // Pointer positions and the picture depend on the game's size, so the size comes from the
    // session along with the seed, not from the fixture's defaults.
    o.seed = session->seed;
    o.width = session->width;
    o.height = session->height;
    // The stored progress has to be in the save folder before the game is constructed on it.
    EXPECT_TRUE(SessionReplay::SeedPrefs(*session, o.saveDir, error)) << error;
    GameFixture game(o);
    BuildButtonScene(game.App());
    SessionReplay::Run(game.App(), *session);
    return Capture(game.App(), FreshFolder("replay-shot") / "end.png");
}

TEST(Session, RecordedSessionReplaysToTheSameEnd) {
    const auto data = EmptyData();
    const auto file = FreshFolder("session") / "session.jsonl";
    // Declared outside the block so that it outlives the recorded game, which is gone before the
    // first replay starts.
    EndState recorded;
    {
        GameFixture game(OnData(data));
        game.App().Prefs().SetInt("startedAt", 3); // progress from before the session travels in the header
        BuildButtonScene(game.App());
        SessionRecorder recorder;
        ASSERT_TRUE(recorder.Start(game.App(), file));
        Driver driver(game.App());
        // The two taps give the two clicks expected below. The drag gives none: the button covers
        // x 195 to 345 and y 430 to 530, so the drag starts outside it at (100, 100) and merely
        // ends on its centre.
        for (const char* line : {R"({"cmd": "frames", "n": 3})", R"({"cmd": "tap", "bound": "TestCounter.Bump"})",
                                 R"({"cmd": "drag", "from": [100, 100], "to": [270, 480], "seconds": 0.2})",
                                 R"({"cmd": "tap", "path": "Canvas/Button"})", R"({"cmd": "wait", "seconds": 1})"})
            ASSERT_EQ(Answer(driver, line)["ok"], true) << line;
        EXPECT_GT(recorder.EventCount(), 4);
        recorder.Stop();
        // No frame may run between Stop and this capture: the frame count is compared with that of
        // the replays, which end where the recording ended.
        recorded = Capture(game.App(), FreshFolder("record-shot") / "end.png");
        EXPECT_EQ(recorded.prefs["clicks"], 2);
    }
    const EndState first = Replay(file, data);
    const EndState second = Replay(file, data);
    for (const EndState* r : {&first, &second}) {
        EXPECT_EQ(r->frame, recorded.frame);
        EXPECT_EQ(r->prefs, recorded.prefs);
        EXPECT_EQ(r->events, recorded.events);
        EXPECT_EQ(r->screenshot, recorded.screenshot);
    }
    // Two unreadable screenshots would both be empty and compare equal, so the picture must also
    // have content.
    EXPECT_FALSE(first.screenshot.empty());
    EXPECT_EQ(first.prefs["startedAt"], 3);
}

// One damaged session file and the text its error must contain.
struct BadFile {
    // Serves as both the trace label and the file name.
    const char* name;
    // A leading '+' stands for a valid header line; other texts are written as they are.
    const char* text;
    const char* errorHas;
};

constexpr const char* HEADER = R"({"format":"figura-session","version":1,"seed":24301,"width":540,"height":960})";

const BadFile BAD_FILES[] = {
    {"empty", "", "no session header"},
    {"not json", "hello\n", ":1: not JSON"},
    {"no header", R"({"frame":1,"action":"down","x":1,"y":1})", ":1: not a figura session"},
    {"future version", R"({"format":"figura-session","version":9,"seed":1,"width":540,"height":960})", "version 9"},
    {"bad size", R"({"format":"figura-session","version":1,"seed":1,"width":5,"height":960})", "width"},
    {"bad prefs", R"({"format":"figura-session","version":1,"seed":1,"width":540,"height":960,"prefs":{"a":[1]}})",
     "\"a\""},
    {"bad action", "+{\"frame\":1,\"action\":\"jump\",\"x\":1,\"y\":1}", ":2: \"action\""},
    {"no position", "+{\"frame\":1,\"action\":\"down\"}", ":2: \"x\" and \"y\""},
    {"frame zero", "+{\"frame\":0,\"action\":\"down\",\"x\":1,\"y\":1}", ":2: \"frame\""},
    {"huge frame", "+{\"frame\":99999999999,\"action\":\"down\",\"x\":1,\"y\":1}", ":2: \"frame\""},
    {"backwards", "+{\"frame\":5,\"action\":\"down\",\"x\":1,\"y\":1}\n{\"frame\":4,\"action\":\"up\",\"x\":1,\"y\":1}",
     ":3: frames must not go backwards"},
    {"end too early", "+{\"frame\":5,\"action\":\"down\",\"x\":1,\"y\":1}\n{\"end\":2}", ":3: \"end\" comes before"},
    {"after end", "+{\"end\":2}\n{\"frame\":5,\"action\":\"down\",\"x\":1,\"y\":1}", ":3: nothing may follow"},
    {"broken line", "+{\"frame\":5,\"act", ":2: not JSON"},
    {"format not text", R"({"format":7,"version":1,"seed":1,"width":540,"height":960})", ":1: not a figura session"},
    {"headless not bool",
     R"({"format":"figura-session","version":1,"seed":1,"width":540,"height":960,"headless":"no"})",
     "\"headless\" must be true or false"},
    {"action not text", "+{\"frame\":1,\"action\":[1],\"x\":1,\"y\":1}", ":2: \"action\""},
    {"huge unsigned pref",
     R"({"format":"figura-session","version":1,"seed":1,"width":540,"height":960,"prefs":{"CurrentLevel":18446744073709551615}})",
     "\"CurrentLevel\" must be a 32-bit"},
};

TEST(Session, MalformedFilesGiveOneClearErrorLine) {
    const auto dir = FreshFolder("bad-sessions");
    for (const BadFile& b : BAD_FILES) {
        SCOPED_TRACE(b.name);
        const auto file = dir / (std::string(b.name) + ".jsonl");
        std::string text = b.text;
        // For example, "+{"end":2}" becomes the header, a line break and {"end":2}. The size check
        // keeps the empty case from being indexed.
        if (!text.empty() && text[0] == '+') text = std::string(HEADER) + "\n" + text.substr(1);
        // The temporary stream closes at the end of this statement, so the whole text is on disk
        // before Load opens the file.
        std::ofstream(file, std::ios::binary) << text;
        std::string error;
        EXPECT_FALSE(SessionReplay::Load(file, error));
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        EXPECT_NE(error.find(b.errorHas), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    }
    std::string error;
    EXPECT_FALSE(SessionReplay::Load(dir / "missing.jsonl", error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);

    const auto good = dir / "good.jsonl";
    std::ofstream(good, std::ios::binary) << HEADER << "\n{\"frame\":3,\"action\":\"down\",\"x\":1.5,\"y\":2}\n";
    const auto s = SessionReplay::Load(good, error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->seed, 24301u);
    ASSERT_EQ(s->events.size(), 1u);
    // Without an "end" line endFrame stays -1, and the run length is taken from the last event: 3
    // + 60 = 63 frames.
    EXPECT_EQ(s->endFrame, -1);
    EXPECT_EQ(SessionReplay::FramesToRun(*s), 3 + 60) << "a session cut short runs a second past its last event";
}

/// An endless stream (like a device that never ends) that counts what was read from it.
class EndlessBuf : public std::streambuf {
public:
    explicit EndlessBuf(std::string head, char fill) : head(std::move(head)), fill(fill) {}
    // Counts bytes handed over in whole chunks, so it can run ahead of what the reader has
    // consumed.
    size_t served = 0;

protected:
    // Hands out the head in slices of up to 4096 bytes, then chunks of the fill character, and
    // never reports an end. With the header as head, the first chunk is the header line alone and
    // the second is 4096 fill bytes. The chunk is a member because the stream reads straight from
    // it until the next call.
    int_type underflow() override {
        chunk.assign(4096, fill);
        if (served < head.size()) chunk = head.substr(served, 4096);
        served += chunk.size();
        setg(chunk.data(), chunk.data(), chunk.data() + chunk.size());
        return traits_type::to_int_type(chunk[0]);
    }

private:
    std::string head, chunk;
    char fill;
};

// Returning at all is part of what is tested, since a loader that read to the end of the stream
// would hang here.
TEST(Session, EndlessStreamsStopAtTheLineLimit) {
    {
        EndlessBuf buf(std::string(HEADER) + "\n", 'x');
        std::istream in(&buf);
        std::string error;
        EXPECT_FALSE(SessionReplay::Load(in, "endless", error));
        EXPECT_NE(error.find("endless:2: line longer than"), std::string::npos) << error;
        // The allowance of 64 KiB covers the header and the read-ahead of whole chunks.
        EXPECT_LT(buf.served, SessionReplay::MAX_LINE_BYTES + 64 * 1024) << "read no further than the long line";
    }
    {
        // Here each line after the header is empty, so the length limit cannot trigger and a
        // different limit has to end the reading.
        EndlessBuf buf(std::string(HEADER) + "\n", '\n');
        std::istream in(&buf);
        std::string error;
        EXPECT_FALSE(SessionReplay::Load(in, "blank", error));
        EXPECT_NE(error.find("more than"), std::string::npos) << error;
    }
}

} // namespace
} // namespace figura::test
