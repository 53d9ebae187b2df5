/*
 * Checks that a key/value store kept in a JSON file returns what was set, turns away bad input and
 * survives damage, failed writes and sudden death of its process. Most tests open a store in a
 * folder of their own, change it, then open another store on the same folder to see what reached
 * the disk. The last two fork a child that saves in a loop and reports over a pipe; the parent
 * waits for its death by SIGKILL and compares the file with the reports. The active slot is shared
 * by the whole process, so each test has to leave it empty.
 */
#include "engine/prefs/PrefsStore.h"

#include "engine/core/Log.h"
#include "engine/core/SaveFile.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace figura::engine;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened reads as an empty
// string, the same as an empty file.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Does not create the parent folder: without one the stream fails and nothing is written, so
// callers make sure that the folder exists.
void WriteText(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

/// Forks with a pipe from the child to the parent; each side's other end is closed. -1 when it fails.
pid_t ForkReporting(int (&fds)[2]) {
    if (::pipe(fds) != 0) return -1;
    // Empties the stdio buffers first; otherwise the child would inherit a copy of pending output
    // and it could be printed twice.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    // The parent must give up its write end, or its reads would never see end of file after the
    // child dies and the draining loops would hang.
    if (pid >= 0) ::close(pid == 0 ? fds[0] : fds[1]);
    return pid;
}

class PrefsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id, suite and test name keep tests that run at the same time out of each other's
        // files. The folder is not created here, so a test that writes before opening a store has
        // to create it.
        folder = fs::path(::testing::TempDir()) /
                 fmt::format("figura_prefs_{}_{}_{}", ::getpid(), info->test_suite_name(), info->name());
        fs::remove_all(folder);
        Log::SetStderr(false);
    }
    void TearDown() override {
        Log::SetStderr(true);
        EXPECT_EQ(PrefsStore::Active(), nullptr) << "a store was left in the active slot";
        // The error_code overload does not throw on a file system error, so a failed cleanup
        // cannot fail the test.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    [[nodiscard]] fs::path File() const { return folder / PrefsStore::FILE_NAME; }

    fs::path folder;
};

} // namespace

TEST_F(PrefsStoreTest, FreshFolderGivesDefaultsAndValuesSurviveReopen) {
    {
        PrefsStore store(folder);
        EXPECT_EQ(store.Count(), 0u);
        EXPECT_EQ(store.GetInt("a"), 0);
        EXPECT_EQ(store.GetInt("a", 7), 7);
        EXPECT_EQ(store.GetString("s", "dflt"), "dflt");
        EXPECT_FALSE(store.HasKey("a"));
        // The smallest int is spelled as a subtraction because 2147483648 does not fit an int, so
        // negating that literal would give a wider type.
        EXPECT_TRUE(store.SetInt("a", -2147483647 - 1));
        EXPECT_TRUE(store.SetInt("b", 2147483647));
        EXPECT_TRUE(store.SetString("s", "line\nwith \"quotes\" and ünïcode"));
        EXPECT_TRUE(store.SetString("empty", ""));
        EXPECT_TRUE(store.Flush());
    }
    PrefsStore store(folder);
    EXPECT_EQ(store.GetInt("a"), -2147483647 - 1);
    EXPECT_EQ(store.GetInt("b"), 2147483647);
    EXPECT_EQ(store.GetString("s"), "line\nwith \"quotes\" and ünïcode");
    EXPECT_TRUE(store.HasKey("empty"));
    // A stored empty text is a value of its own and is not replaced by the default "x".
    EXPECT_EQ(store.GetString("empty", "x"), "");
    // the text cannot forge another entry
    EXPECT_FALSE(store.HasKey("line"));
    EXPECT_EQ(store.Count(), 4u);
}

TEST_F(PrefsStoreTest, TypeMismatchReadsDefaultAndSetReplacesType) {
    PrefsStore store(folder);
    store.SetString("k", "text");
    // The mismatched read falls back to the default and leaves the entry alone, as the HasKey
    // check after it shows.
    EXPECT_EQ(store.GetInt("k", 5), 5);
    EXPECT_TRUE(store.HasKey("k"));
    store.SetInt("k", 3);
    EXPECT_EQ(store.GetInt("k"), 3);
    EXPECT_EQ(store.GetString("k", "d"), "d");
    EXPECT_EQ(store.Entries(), nlohmann::json({{"k", 3}}));
}

TEST_F(PrefsStoreTest, BadKeysAndTextsAreRefusedWithOneLogLine) {
    struct Case {
        const char* name;
        std::string key;
        std::string text;
        bool asText;
    };
    // The lengths go one byte over each limit, the smallest size that must be refused. In the
    // fourth case 0xc3 opens a two-byte sequence, but 0x28 is not a continuation byte.
    const Case cases[] = {
        {"empty key", "", "", false},
        {"long key", std::string(PrefsStore::MAX_KEY_BYTES + 1, 'k'), "", false},
        {"key not UTF-8", "bad\xff", "", false},
        {"text not UTF-8", "k", "\xc3\x28", true},
        {"overlong UTF-8", "k", "\xc0\xaf", true},
        {"text too long", "k", std::string(PrefsStore::MAX_TEXT_BYTES + 1, 'x'), true},
    };
    PrefsStore store(folder);
    for (const Case& c : cases) {
        LogCapture log;
        const bool ok = c.asText ? store.SetString(c.key, c.text) : store.SetInt(c.key, 1);
        EXPECT_FALSE(ok) << c.name;
        EXPECT_EQ(log.Lines().size(), 1u) << c.name;
        EXPECT_EQ(store.Count(), 0u) << c.name;
        // A refused write must not mark the store as changed, or it would cause a pointless save.
        EXPECT_FALSE(store.IsDirty()) << c.name;
    }
}

TEST_F(PrefsStoreTest, DamagedFileIsKeptAsideAndStoreStartsFromDefaults) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 rng(1234);
    std::string randomBytes(600, '\0');
    for (char& ch : randomBytes) ch = static_cast<char>(rng() & 0xFF);
    std::string valid;
    {
        PrefsStore store(folder);
        store.SetInt("BiggestPlayLevelKey", 12);
        store.SetString("CROSS_ADS_INFO0", std::string(200, 'r'));
        ASSERT_TRUE(store.Flush());
        valid = ReadText(File());
    }
    struct Case {
        const char* name;
        std::string content;
    };
    const Case cases[] = {
        {"truncated", valid.substr(0, valid.size() / 2)},
        {"random bytes", randomBytes},
        {"empty", ""},
        {"unknown version", R"({"version": 2, "entries": {"a": 1}})"},
        {"no version", R"({"entries": {"a": 1}})"},
        {"not an object", "[1, 2, 3]"},
        {"entries not an object", R"({"version": 1, "entries": 5})"},
    };
    int copies = 0;
    for (const Case& c : cases) {
        WriteText(File(), c.content);
        LogCapture log;
        {
            PrefsStore store(folder);
            EXPECT_EQ(store.Count(), 0u) << c.name;
            EXPECT_EQ(store.GetInt("BiggestPlayLevelKey", 1), 1) << c.name;
            EXPECT_EQ(log.Lines().size(), 1u) << c.name;
            EXPECT_EQ(log.Count("damaged"), 1u) << c.name;
            // The damaged file is moved away on opening, before anything new is saved.
            EXPECT_FALSE(fs::exists(File())) << c.name;
            store.SetInt("after", 1); // the store works on and saves a fresh file
        }
        // The first copy has no number and later ones count up from 1: the third case ends up in
        // prefs.json.corrupt.2. Checking a new name each time shows that no earlier copy is
        // reused.
        const fs::path aside =
            copies == 0 ? folder / "prefs.json.corrupt" : folder / fmt::format("prefs.json.corrupt.{}", copies);
        ++copies;
        ASSERT_TRUE(fs::exists(aside)) << c.name;
        EXPECT_EQ(ReadText(aside), c.content) << c.name;
        PrefsStore reopened(folder);
        EXPECT_EQ(reopened.GetInt("after"), 1) << c.name;
    }
}

TEST_F(PrefsStoreTest, EntriesWithBadValuesAreSkippedWithOneLine) {
    fs::create_directories(folder);
    // Four of the six entries are unusable: a fraction, a number above the int limit of
    // 2147483647, a list and an empty key. The other two load.
    WriteText(File(), R"({"version": 1, "entries": {"good": 4, "float": 1.5, "huge": 99999999999,
                          "list": [1], "text": "t", "": 3}})");
    LogCapture log;
    PrefsStore store(folder);
    EXPECT_EQ(store.GetInt("good"), 4);
    EXPECT_EQ(store.GetString("text"), "t");
    EXPECT_EQ(store.Count(), 2u);
    EXPECT_EQ(log.Lines().size(), 1u);
    // The file's structure is valid, so it stays in place instead of being set aside as damaged.
    EXPECT_TRUE(fs::exists(File()));
}

TEST_F(PrefsStoreTest, ChangesSaveThemselvesAfterTheDebounceTime) {
    double wall = 100.0;
    PrefsOptions opt;
    opt.flushDelay = 0.5f;
    // The clock reads a local variable, so the test moves wall time by hand without sleeping.
    opt.wallClock = [&] { return wall; };
    PrefsStore store(folder, opt);
    // Opens a second store on the folder, so it sees what was saved and not the first store's
    // memory; -1 means that the key is not on disk.
    auto onDisk = [&](const char* key) { return PrefsStore(folder).GetInt(key, -1); };

    // game time
    store.SetInt("a", 1);
    store.Tick(0.3f);
    EXPECT_EQ(onDisk("a"), -1);
    store.SetInt("a", 2); // later writes do not push the deadline out
    // The delay counts from the first unsaved write: 0.3 + 0.25 = 0.55 passes 0.5, though only
    // 0.25 has gone by since the second write.
    store.Tick(0.25f);
    EXPECT_FALSE(store.IsDirty());
    EXPECT_EQ(onDisk("a"), 2);

    // wall time, through Tick and through the next write
    store.SetInt("b", 1);
    wall += 0.6;
    // No game time passes here, so the 0.6 of wall time alone makes the save due.
    store.Tick(0.0f);
    EXPECT_EQ(onDisk("b"), 1);
    store.SetInt("c", 1);
    wall += 0.6;
    // The change to c is overdue by now, so this write triggers the save itself, and d goes out
    // with it.
    store.SetInt("d", 1);
    EXPECT_FALSE(store.IsDirty());
    EXPECT_EQ(onDisk("d"), 1);

    // nothing changed: nothing written
    const auto stamp = fs::last_write_time(File());
    // Setting the value that is already stored is not a change, so the store stays unmarked and
    // the file's time stands still.
    store.SetInt("d", 1);
    EXPECT_FALSE(store.IsDirty());
    EXPECT_EQ(fs::last_write_time(File()), stamp);
}

TEST_F(PrefsStoreTest, DestructionSavesPendingChanges) {
    {
        PrefsStore store(folder);
        store.SetInt("x", 9);
    }
    EXPECT_EQ(PrefsStore(folder).GetInt("x"), 9);
    EXPECT_FALSE(fs::exists(folder / "prefs.json.tmp"));
}

TEST_F(PrefsStoreTest, WriteErrorIsLoggedOnceAndReportedAsFalse) {
    fs::create_directories(folder);
    // A plain file stands where a parent folder is needed, so creating the store's folder fails
    // whatever rights the test runs with.
    WriteText(folder / "file", "x");
    LogCapture log;
    PrefsStore store(folder / "file" / "saves");
    log.Clear(); // the folder line
    // True here means accepted in memory; whether it reached the disk is what Flush reports.
    EXPECT_TRUE(store.SetInt("a", 1));
    EXPECT_FALSE(store.Flush());
    store.SetInt("b", 2);
    EXPECT_FALSE(store.Flush());
    store.Tick(5.0f);
    EXPECT_EQ(log.Count("cannot save"), 1u);
    EXPECT_EQ(store.GetInt("b"), 2); // still in memory
    EXPECT_TRUE(store.IsDirty());
}

// A link planted at the temporary name or the log made the game overwrite or append to a file outside the
// save folder.
TEST_F(PrefsStoreTest, LinksPlantedInTheSaveFolderAreNeverWrittenThrough) {
    fs::create_directories(folder);
    // Lies beside the test folder, not in it, so TearDown would leave it behind and the test
    // removes it itself.
    const fs::path outside = folder.string() + "-outside.txt";
    WriteText(outside, "keep me");
    fs::create_symlink(outside, folder / "prefs.json.tmp");
    fs::create_symlink(outside, folder / LOG_FILE_NAME);
    {
        PrefsStore store(folder);
        store.SetInt("BiggestPlayLevel", 12);
        EXPECT_TRUE(store.Flush());
        LogCapture log;
        Log::SetFile(folder / LOG_FILE_NAME);
        Log::Info("a line for the log");
        Log::SetFile({});
    }
    EXPECT_EQ(ReadText(outside), "keep me");
    EXPECT_EQ(PrefsStore(folder).GetInt("BiggestPlayLevel"), 12);
    fs::remove(outside);
}

TEST_F(PrefsStoreTest, ActiveSlotHoldsOneStoreUntilItGoes) {
    // Held by pointer so that it can be destroyed in mid-test while second lives on.
    auto first = std::make_unique<PrefsStore>(folder / "1");
    PrefsStore second(folder / "2");
    EXPECT_TRUE(first->Activate());
    // The holder may activate itself again without an error.
    EXPECT_TRUE(first->Activate());
    {
        LogCapture log;
        EXPECT_FALSE(second.Activate());
        EXPECT_EQ(log.Lines().size(), 1u);
    }
    second.Deactivate(); // not the holder: no effect
    EXPECT_EQ(PrefsStore::Active(), first.get());
    first.reset();
    EXPECT_EQ(PrefsStore::Active(), nullptr);
    EXPECT_TRUE(second.Activate());
    second.Deactivate();
}

// A child writes and flushes progress in a loop and reports each value after Flush returns; it is killed
// with SIGKILL at random moments. Every reopen must give a readable store with at least the last value
// reported, and the two keys written together must agree.
TEST_F(PrefsStoreTest, KilledWriterNeverLosesFlushedProgressOrDamagesTheFile) {
    std::mt19937 rng(20240601);
    constexpr int KILLS = 30;
    int lastReported = 0;
    for (int round = 0; round < KILLS; ++round) {
        int pipeFd[2];
        const pid_t pid = ForkReporting(pipeFd);
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            PrefsStore store(folder);
            // Goes on from what the previous rounds left on disk, so the values keep rising over
            // the whole test.
            int v = store.GetInt("progress");
            for (;;) {
                ++v;
                store.SetInt("progress", v);
                // The text starts with the same number as progress, and its padding of 0 to 499
                // letters changes the file size from save to save.
                store.SetString("progressText",
                                fmt::format("{}:{}", v, std::string(static_cast<size_t>(v % 500), 'p')));
                if (v % 3 == 0) store.SetInt(fmt::format("LevelLaunched_{}", v % 70 + 1), 1);
                if (store.Flush()) {
                    // Sent only after Flush returned true, so a value the parent reads was already
                    // saved. _exit skips destructors, so a child that cannot report does not save
                    // once more on its way out.
                    if (::write(pipeFd[1], &v, sizeof v) != sizeof v) ::_exit(3);
                }
            }
        }
        // kill at a random moment after a random number of saves, so every round has progress to keep
        int v = 0;
        // Blocks until one to four saves are reported; a read that comes up short means that the
        // child is gone.
        for (unsigned saves = 1 + rng() % 4; saves > 0 && ::read(pipeFd[0], &v, sizeof v) == sizeof v; --saves)
            lastReported = std::max(lastReported, v);
        ::usleep(static_cast<useconds_t>(rng() % 3000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round;
        while (::read(pipeFd[0], &v, sizeof v) == sizeof v) lastReported = std::max(lastReported, v);
        ::close(pipeFd[0]);

        // Opened once the child is reaped and the pipe drained, so lastReported includes reports
        // that were still waiting there.
        LogCapture log;
        PrefsStore store(folder);
        EXPECT_EQ(log.Lines().size(), 0u) << "round " << round << ": " << (log.Lines().empty() ? "" : log.Lines()[0]);
        const int progress = store.GetInt("progress");
        // Not an equality, because the child may die after a save but before reporting it.
        EXPECT_GE(progress, lastReported) << "round " << round;
        const std::string text = store.GetString("progressText");
        if (progress > 0) {
            EXPECT_EQ(text.substr(0, text.find(':')), std::to_string(progress)) << "round " << round;
        }
    }
    EXPECT_GE(lastReported, KILLS) << "every round saves at least once";
    RecordProperty("flushes", lastReported);
    EXPECT_FALSE(fs::exists(folder / "prefs.json.corrupt"));
}

// The same child killed at each step of a save, chosen at random (and, every third round, at a random
// moment from outside): every start must find the old progress or the new one, never less than the last
// save that returned, never a damaged file.
TEST_F(PrefsStoreTest, KilledAtAnyStepOfASaveKeepsTheOldOrTheNewProgress) {
    using Step = PrefsOptions::SaveStep;
    constexpr Step STEPS[] = {Step::TempOpened, Step::HalfWritten, Step::Written,
                              Step::Synced,     Step::Renamed,     Step::FolderSynced};
    constexpr int KILLS = 210;
    std::mt19937 rng(20261225);
    int lastDone = 0;
    std::array<int, std::size(STEPS)> killsAt{};
    for (int round = 0; round < KILLS; ++round) {
        // Rounds 2, 5, 8 and so on are killed by the parent, 70 of the 210; in the others the
        // child kills itself.
        const bool fromOutside = round % 3 == 2;
        // These values are drawn before the fork and in both kinds of round, so the sequence does
        // not depend on how a round goes.
        const size_t stepIndex = rng() % std::size(STEPS);
        const int killAtSave = 1 + static_cast<int>(rng() % 3);
        const auto outsideDelay = static_cast<useconds_t>(rng() % 2000);
        int pipeFd[2];
        const pid_t pid = ForkReporting(pipeFd);
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int saves = 0;
            PrefsOptions o;
            o.flushDelay = 1.0e6f; // only the explicit flushes below save
            if (!fromOutside)
                o.onSaveStep = [&](Step s) {
                    // TempOpened begins each save, so the count rises before the comparison. With
                    // killAtSave 2 and Renamed, the child dies in its second save, right after the
                    // rename.
                    if (s == Step::TempOpened) ++saves;
                    if (saves == killAtSave && s == STEPS[stepIndex]) ::kill(::getpid(), SIGKILL);
                };
            PrefsStore store(folder, o);
            int v = store.GetInt("progress");
            auto report = [&](int kind, int value) {
                const int msg[2] = {kind, value};
                if (::write(pipeFd[1], msg, sizeof msg) != sizeof msg) ::_exit(3);
            };
            for (;;) {
                ++v;
                // Reported before the save and again after it, so the parent knows both values
                // that may be on disk when the child dies between the two.
                report(0, v); // about to save v
                store.SetInt("progress", v);
                store.SetString("progressText",
                                fmt::format("{}:{}", v, std::string(static_cast<size_t>(v % 700), 'p')));
                if (store.Flush()) report(1, v);
            }
        }
        int msg[2];
        int attempted = lastDone;
        auto take = [&] {
            if (msg[0] == 0) attempted = std::max(attempted, msg[1]);
            else lastDone = std::max(lastDone, msg[1]);
        };
        // Waits only while no save has been reported in any round; later the kill may come even
        // before the child's first save.
        if (fromOutside) {
            while (lastDone < 1 && ::read(pipeFd[0], msg, sizeof msg) == sizeof msg) take();
            ::usleep(outsideDelay);
            ::kill(pid, SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round;
        // Taken before the drain, as the lower limit for the next round's starting value.
        const int doneBefore = lastDone;
        while (::read(pipeFd[0], msg, sizeof msg) == sizeof msg) take();
        ::close(pipeFd[0]);
        // Outside kills hit an unknown step, so they are not counted.
        if (!fromOutside) ++killsAt[stepIndex];

        LogCapture log;
        PrefsStore store(folder);
        EXPECT_TRUE(log.Lines().empty()) << "round " << round << ": " << (log.Lines().empty() ? "" : log.Lines()[0]);
        const int progress = store.GetInt("progress");
        EXPECT_GE(progress, lastDone) << "round " << round << ": a returned save was lost";
        // If save 8 is cut off after 7 returned, the file may hold 7 or 8 and nothing else.
        EXPECT_TRUE(progress == lastDone || progress == attempted)
            << "round " << round << ": " << progress << " is neither the old " << lastDone << " nor the new "
            << attempted;
        const std::string text = store.GetString("progressText");
        EXPECT_EQ(text.substr(0, text.find(':')), std::to_string(progress)) << "round " << round;
        // A save can reach the disk without being reported. Say 8 was renamed into place but 7 was
        // the last report: the next round must start from 8, or a kill during save 9 would leave
        // 8, which matches neither 7 nor 9.
        lastDone = std::max(progress, doneBefore);
    }
    // Shows that the random choices reached every step, which a different seed or fewer rounds
    // might not.
    for (size_t i = 0; i < std::size(STEPS); ++i) EXPECT_GT(killsAt[i], 0) << "no kill at step " << i;
    EXPECT_FALSE(fs::exists(folder / "prefs.json.corrupt"));
}
