/*
 * Feeds good and bad configuration text to DeploymentSettings and compares the outcome with
 * Defaults(). Two kinds of failure are told apart: a document that cannot be used as a whole
 * yields one log line and all defaults, while a single bad key yields one line and only that key's
 * default. Each test opens a LogCapture before parsing, because the number of lines is part of
 * what is promised.
 */
#include "sdk/DeploymentSettings.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace figura::test {
namespace {

using engine::LogCapture;
using sdk::DeploymentSettings;

TEST(DeploymentSettings, MissingFileGivesOneLineAndTheDefaults) {
    LogCapture log;
    const auto s = DeploymentSettings::Load("/nonexistent/figura-settings.json");
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("not found"));
    const auto d = DeploymentSettings::Defaults();
    EXPECT_EQ(s.max.maxSdkKey, d.max.maxSdkKey);
    EXPECT_EQ(s.web.privacyPolicy, d.web.privacyPolicy);
    EXPECT_FLOAT_EQ(s.analytics.readyDelay, 1.0f);
}

TEST(DeploymentSettings, BadJsonGivesOneLineAndTheDefaults) {
    // The second and fourth texts are valid JSON but not objects, and they end the same way as a
    // syntax error or an empty text.
    for (const char* text : {"{ not json", "[1, 2]", "", "\"text\""}) {
        LogCapture log;
        const auto s = DeploymentSettings::Parse(text, "bad.json");
        EXPECT_EQ(log.Lines().size(), 1u) << text;
        EXPECT_EQ(s.web.storePage, DeploymentSettings::Defaults().web.storePage);
    }
}

// 100,000 levels deep before the keys that follow: copying such a member crashed even a release build
TEST(DeploymentSettings, DeeplyNestedFileGivesOneLineAndTheDefaults) {
    // The good privacyPolicy stands before the deep member, yet the default is expected below: a
    // file nested this deeply is refused whole, not applied up to the point of trouble.
    const std::string text = R"({"version": 1, "web": {"privacyPolicy": "https://maker.example/p", "x": )" +
                             std::string(100000, '[') + std::string(100000, ']') +
                             R"(}, "ads": {"rewardedSeconds": 4}})";
    LogCapture log;
    const auto s = DeploymentSettings::Parse(text, "deep.json");
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("deep.json"));
    EXPECT_EQ(s.web.privacyPolicy, DeploymentSettings::Defaults().web.privacyPolicy);
}

// analytics lines appended to the progress file made it look damaged, and progress started over
TEST(DeploymentSettings, LogFileNamingTheGamesOwnFilesIsRefused) {
    // The third name differs in case and carries a suffix, so comparing only against the exact
    // file name would let it through.
    for (const char* name : {"prefs.json", "prefs.json.tmp", "Prefs.json.corrupt.2", "figura.log"}) {
        LogCapture log;
        const auto s =
            DeploymentSettings::Parse(fmt::format(R"({{"analytics": {{"logFile": "{}"}}}})", name), "d.json");
        EXPECT_EQ(s.analytics.logFile, DeploymentSettings::Defaults().analytics.logFile) << name;
        EXPECT_EQ(log.Count("analytics.logFile"), 1u) << name;
    }
    // An ordinary name is accepted, so the refusals above are not a blanket ban on the key.
    EXPECT_EQ(DeploymentSettings::Parse(R"({"analytics": {"logFile": "events.jsonl"}})", "d.json").analytics.logFile,
              "events.jsonl");
}

TEST(DeploymentSettings, EachBadKeyGivesOneLineKeepsItsDefaultAndTheRestApplies) {
    // A recognisable value, so the last loop can search every log line for it: problems are
    // reported by key, never with this configured key's text.
    const std::string secret = "SECRET-sdk-key-value-1234567890";
    // Seven entries are wrong: a string for a flag, a negative delay, a path that leaves its
    // folder, an unknown decision, a number for an address, an unknown section and an unknown key
    // in push. The valid neighbours in the same sections must still apply.
    const std::string text = R"({"version": 1,
        "max": {"maxSdkKey": ")" +
                             secret + R"(", "showMediationDebugger": "yes"},
        "analytics": {"readyDelay": -3, "logFile": "../escape.jsonl"},
        "ads": {"forcedNoFill": true, "decision": "maybe", "rewardedSeconds": 4},
        "web": {"privacyPolicy": "https://maker.example/policy", "storePage": 12},
        "remoteConfig": {"values": {"adduration": "45", "ad_inhouse": ""}},
        "mystery": {"a": 1}, "push": {"color": "red"}})";
    LogCapture log;
    const auto s = DeploymentSettings::Parse(text, "deploy.json");
    const auto d = DeploymentSettings::Defaults();

    EXPECT_EQ(s.max.maxSdkKey, secret);
    EXPECT_TRUE(s.ads.forcedNoFill);
    EXPECT_FLOAT_EQ(s.ads.rewardedSeconds, 4.0f);
    EXPECT_EQ(s.web.privacyPolicy, "https://maker.example/policy");
    ASSERT_EQ(s.remoteConfig.values.size(), 2u);
    // Remote values keep the order of the file, so adduration is first.
    EXPECT_EQ(s.remoteConfig.values[0], (std::pair<std::string, std::string>{"adduration", "45"}));

    struct Bad {
        const char* key;
    };
    for (const Bad& b : {Bad{"max.showMediationDebugger"}, Bad{"analytics.readyDelay"}, Bad{"analytics.logFile"},
                         Bad{"ads.decision"}, Bad{"web.storePage"}, Bad{"mystery.a"}, Bad{"push.color"}})
        EXPECT_EQ(log.Count(b.key), 1u) << b.key;
    // Seven in total means nothing else was reported; the empty ad_inhouse value in particular is
    // accepted silently.
    EXPECT_EQ(log.Lines().size(), 7u);
    EXPECT_FALSE(s.max.showMediationDebugger);
    EXPECT_FLOAT_EQ(s.analytics.readyDelay, d.analytics.readyDelay);
    EXPECT_EQ(s.analytics.logFile, d.analytics.logFile);
    EXPECT_EQ(s.ads.decision, d.ads.decision);
    EXPECT_EQ(s.web.storePage, d.web.storePage);
    for (const std::string& line : log.Lines()) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST(DeploymentSettings, RemoteConfigurationTimeoutAndBoundsMustMakeSense) {
    struct Case {
        const char* json;
        const char* logged; // nullptr: accepted
    };
    // A timeout of 3 passes, while 0 and 600 fall outside the accepted range. In the last case
    // each bound is a plain number, but a minimum of 100 above a maximum of 10 makes the pair
    // impossible.
    for (const Case& c :
         {Case{R"({"remoteConfig": {"timeoutSeconds": 3}, "remoteBounds": {"bannerRefreshMin": 10}})", nullptr},
          Case{R"({"remoteConfig": {"timeoutSeconds": 0}})", "remoteConfig.timeoutSeconds"},
          Case{R"({"remoteConfig": {"timeoutSeconds": 600}})", "remoteConfig.timeoutSeconds"},
          Case{R"({"remoteBounds": {"adDurationMin": 100, "adDurationMax": 10}})", "remoteBounds"}}) {
        LogCapture log;
        const auto s = DeploymentSettings::Parse(c.json, "deploy.json");
        const auto d = DeploymentSettings::Defaults();
        if (!c.logged) {
            EXPECT_TRUE(log.Lines().empty()) << c.json;
            EXPECT_EQ(s.remoteConfig.timeoutSeconds, 3);
            EXPECT_EQ(s.remoteBounds.bannerRefreshMin, 10);
            continue;
        }
        EXPECT_EQ(log.Count(c.logged), 1u) << c.json;
        EXPECT_EQ(s.remoteConfig.timeoutSeconds, d.remoteConfig.timeoutSeconds) << c.json;
        // A crossed pair puts both bounds back to their defaults; keeping one of them could leave
        // a new mismatch.
        EXPECT_EQ(s.remoteBounds.adDurationMin, d.remoteBounds.adDurationMin) << c.json;
        EXPECT_EQ(s.remoteBounds.adDurationMax, d.remoteBounds.adDurationMax) << c.json;
    }
}

TEST(DeploymentSettings, LoadReadsAFileAndKeysAreListedWithoutValues) {
    // The process id keeps test processes running at the same time from sharing the file.
    const auto path =
        std::filesystem::temp_directory_path() / ("figura-settings-" + std::to_string(getpid()) + ".json");
    {
        // The inner scope closes the stream, so the text is on disk before Load opens it.
        std::ofstream out(path);
        out << R"({"version": 1, "amazon": {"appId": "11111111-2222-3333-4444-555555555555"}})";
    }
    LogCapture log;
    const auto s = DeploymentSettings::Load(path);
    // Load has read everything by now, so the file can go before the checks.
    std::filesystem::remove(path);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(s.amazon.appId, "11111111-2222-3333-4444-555555555555");
    const auto keys = s.ConfiguredKeys();
    EXPECT_NE(std::find(keys.begin(), keys.end(), "amazon.appId"), keys.end());
    // The digits occur only in the configured id, so finding them in a key would mean that a value
    // leaked into the list.
    for (const auto& k : keys) EXPECT_EQ(k.find("1111"), std::string::npos);
}

} // namespace
} // namespace figura::test
