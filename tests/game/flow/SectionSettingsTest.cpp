/*
 * Checks how settings and progress are read from and written to the preferences store: key texts,
 * defaults, levels out of range, failures and saving. The functions under test take no store; they
 * work on the active one, so the fixture activates a store on its own folder before each test.
 * Values are prepared and checked directly in that store, beside the functions, to catch errors
 * that a write and a read could hide from each other.
 */
#include "game/model/SectionSettings.h"

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "game/model/PrefKeys.h"
#include "game/model/PrefsX.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <unistd.h>

using namespace figura;
namespace fs = std::filesystem;

namespace {

class SectionSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process number and the test name keep runs that go on at the same time out of each
        // other's folders.
        folder = fs::path(::testing::TempDir()) / fmt::format("figura_settings_{}_{}", ::getpid(), info->name());
        fs::remove_all(folder);
        Open();
    }
    void TearDown() override {
        store.reset();
        // Destroying the store must also take it out of the active place, or the next test would
        // start with a stale one.
        EXPECT_EQ(engine::PrefsStore::Active(), nullptr);
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    void Open() {
        // The old store is closed before another one opens the folder and becomes the active one.
        store.reset();
        store = std::make_unique<engine::PrefsStore>(folder);
        ASSERT_TRUE(store->Activate());
    }

    fs::path folder;
    std::unique_ptr<engine::PrefsStore> store;
};

// Ties each key to its getter and setter, so one loop can check them all. `freshValue` is what the
// getter gives while the key is absent.
struct BoolProperty {
    const char* key;
    std::function<bool()> get;
    std::function<bool(bool)> set;
    bool freshValue;
};

const BoolProperty BOOL_PROPERTIES[] = {
    {"WinAllKey", SectionSettings::IsWinAll, SectionSettings::SetIsWinAll, false},
    {"FirstOpenKey", SectionSettings::FirstOpen, SectionSettings::SetFirstOpen, true},
    {"SoundKey", SectionSettings::SoundEnable, SectionSettings::SetSoundEnable, true},
    {"MusicKey", SectionSettings::MusicEnable, SectionSettings::SetMusicEnable, true},
    {"TutorialKey", SectionSettings::IsShowTutorial, SectionSettings::SetIsShowTutorial, false},
};

} // namespace

// Saves hold these texts, so changing one would cut players off from their stored values. Two
// differ from the names of their constants: `WinAll` and `CurrentLevelkey`.
TEST_F(SectionSettingsTest, KeyConstantsHaveTheirExactTexts) {
    struct Case {
        std::string_view constant;
        const char* text;
    };
    const Case cases[] = {
        {SectionSettings::SoundKey, "SoundKey"},
        {SectionSettings::MusicKey, "MusicKey"},
        {SectionSettings::BiggestPlayLevelKey, "BiggestPlayLevelKey"},
        {SectionSettings::FirstOpenKey, "FirstOpenKey"},
        {SectionSettings::WinAll, "WinAllKey"},
        {SectionSettings::CurrentLevelkey, "CurrentLevelKey"},
        {SectionSettings::TutorialKey, "TutorialKey"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.constant, c.text);
    EXPECT_EQ(SectionSettings::TotalLevel, 70);
}

TEST_F(SectionSettingsTest, FreshInstallValues) {
    EXPECT_EQ(SectionSettings::BiggestPlayLevel(), 1);
    EXPECT_EQ(SectionSettings::CurrentLevel(), 1);
    for (const BoolProperty& p : BOOL_PROPERTIES) EXPECT_EQ(p.get(), p.freshValue) << p.key;
    EXPECT_EQ(store->Count(), 0u) << "reading must not write";
}

TEST_F(SectionSettingsTest, CurrentLevelDefaultsToBiggestPlayLevel) {
    // Level 12 is read for both while the current level has no key of its own. Once 5 is stored,
    // the two are independent.
    SectionSettings::SetBiggestPlayLevel(12);
    EXPECT_FALSE(store->HasKey("CurrentLevelKey"));
    EXPECT_EQ(SectionSettings::CurrentLevel(), 12);
    SectionSettings::SetCurrentLevel(5);
    EXPECT_EQ(store->GetInt("CurrentLevelKey"), 5);
    EXPECT_EQ(SectionSettings::CurrentLevel(), 5);
    EXPECT_EQ(SectionSettings::BiggestPlayLevel(), 12);
}

TEST_F(SectionSettingsTest, BooleansReadTrueOnlyForOneAndWriteOneOrZero) {
    for (const BoolProperty& p : BOOL_PROPERTIES) {
        for (int32_t stored : {2, 0, -1, 1}) {
            store->SetInt(p.key, stored);
            EXPECT_EQ(p.get(), stored == 1) << p.key << " holding " << stored;
        }
        // Starting from 2 shows that the setter really writes, and that it replaces the odd value
        // with a plain 1.
        store->SetInt(p.key, 2);
        EXPECT_TRUE(p.set(true));
        EXPECT_EQ(store->GetInt(p.key), 1) << p.key;
        EXPECT_TRUE(p.set(false));
        EXPECT_EQ(store->GetInt(p.key), 0) << p.key;
    }
}

TEST_F(SectionSettingsTest, StoredLevelsOutsideTheRangeReadAsTheNearestLevel) {
    struct Case {
        const char* key;
        int32_t stored;
        int32_t biggest;
        int32_t current;
    };
    // The second case shows that the current level is limited by 70 and not by the furthest level,
    // which is 1 there. In the last two the current level has no key, so it takes the corrected
    // furthest level. The smallest integer is written as a subtraction because its positive
    // literal does not fit an `int`.
    const Case cases[] = {
        {"CurrentLevelKey", 0, 1, 1},
        {"CurrentLevelKey", 99, 1, 70},
        {"CurrentLevelKey", -2147483647 - 1, 1, 1},
        {"BiggestPlayLevelKey", -5, 1, 1},
        {"BiggestPlayLevelKey", 99, 70, 70},
    };
    for (const Case& c : cases) {
        store.reset(); // an empty store for each case
        fs::remove_all(folder);
        Open();
        store->SetInt(c.key, c.stored);
        {
            // The capture covers just one read, so the read of the furthest level further down
            // cannot add to the counted lines.
            engine::LogCapture log;
            EXPECT_EQ(SectionSettings::CurrentLevel(), c.current) << c.key << " = " << c.stored;
            ASSERT_EQ(log.Lines().size(), 1u) << c.key << " = " << c.stored;
            EXPECT_NE(log.Lines()[0].find(c.key), std::string::npos) << log.Lines()[0];
        }
        EXPECT_EQ(SectionSettings::BiggestPlayLevel(), c.biggest) << c.key << " = " << c.stored;
        EXPECT_EQ(store->GetInt(c.key), c.stored) << "the stored value stays as it is";
    }
    // the edges themselves are fine and silent
    store->SetInt("BiggestPlayLevelKey", 70);
    store->SetInt("CurrentLevelKey", 1);
    engine::LogCapture log;
    EXPECT_EQ(SectionSettings::BiggestPlayLevel(), 70);
    EXPECT_EQ(SectionSettings::CurrentLevel(), 1);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SectionSettingsTest, ProgressWrittenThroughSettersIsSavedWithinASecond) {
    SectionSettings::SetBiggestPlayLevel(6);
    SectionSettings::SetFirstOpen(false);
    // Sixty ticks make up one second. The store stays open, so the save comes from the ticks and
    // not from closing it.
    for (int frame = 0; frame < 60; ++frame) store->Tick(1.0f / 60.0f);
    engine::PrefsStore other(folder); // what a restart after a kill would read
    EXPECT_EQ(other.GetInt("BiggestPlayLevelKey"), 6);
    // The default of 1 would give away a missing key, since the expected value is 0.
    EXPECT_EQ(other.GetInt("FirstOpenKey", 1), 0);
}

TEST_F(SectionSettingsTest, SetBoolReportsAndLogsFailure) {
    {
        engine::LogCapture log;
        EXPECT_FALSE(PrefsX::SetBool("", true));
        EXPECT_EQ(log.Lines().size(), 1u);
    }
    EXPECT_TRUE(PrefsX::SetBool("HasRateKey", true));
    EXPECT_EQ(store->GetInt("HasRateKey"), 1);

    store.reset(); // no store at all: defaults, false, logged once per stretch
    engine::LogCapture log;
    EXPECT_FALSE(PrefsX::SetBool("HasRateKey", true));
    EXPECT_FALSE(SectionSettings::SetSoundEnable(false));
    EXPECT_TRUE(SectionSettings::SoundEnable());
    EXPECT_EQ(SectionSettings::CurrentLevel(), 1);
    // Four calls ran without a store, two writes and two reads, and together they leave a single
    // line.
    EXPECT_EQ(log.Lines().size(), 1u);
    Open();
}

TEST_F(SectionSettingsTest, AbsentButtonClickedReadsMinusOneAndAnyOtherValueCountsAsPaid) {
    const std::string key = PrefKeys::LevelButtonClicked(5);
    // Only -1 means not paid, so a stored 0 counts as paid too, and storing -1 has the same effect
    // as having no key.
    auto paid = [&] { return PrefsX::GetInt(key, PrefKeys::BUTTON_NOT_CLICKED) != PrefKeys::BUTTON_NOT_CLICKED; };
    EXPECT_EQ(PrefsX::GetInt(key, PrefKeys::BUTTON_NOT_CLICKED), -1);
    EXPECT_FALSE(paid());
    for (int32_t stored : {1, 0, 2}) {
        PrefsX::SetInt(key, stored);
        EXPECT_TRUE(paid()) << stored;
    }
    PrefsX::SetInt(key, -1);
    EXPECT_FALSE(paid());
}
