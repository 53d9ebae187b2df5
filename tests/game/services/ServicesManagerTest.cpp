#include "game/services/ServicesManager.h"

#include "RemoteConfigServer.h"
#include "ServicesFixture.h"
#include "engine/core/Log.h"
#include "game/services/Bridge.h"
#include "sdk/IMessaging.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace figura::test {
namespace {

using engine::LogCapture;

/// What the remote configuration handed to the ad and cross-promotion services.
struct Applied {
    // Each callback call appends one entry. An empty list therefore means the value was never
    // handed over, and a value applied twice would show as two entries.
    std::vector<int> adDuration;
    std::vector<int> bannerRefreshTime;
    std::vector<std::string> crossAds;
};

// `manager` points into the current scene, so it is valid only until that scene is reset.
// BootManager replaces both together.
class ServicesManagerTest : public ServicesFixture {
protected:
    /// The events sent through the bridge's queue; the ad service sends its impressions straight to analytics.
    std::vector<std::string> BridgeEvents() const {
        std::vector<std::string> names;
        for (const auto& e : hub->LocalAnalyticsService().SentEvents())
            if (e.name != "ad_impression") names.push_back(e.name);
        return names;
    }
    // The fetch timeout of 2 seconds is shorter than the 4 seconds that FramesUntil waits by
    // default, so a fetch that gets no answer ends in its error line before the test gives up
    // waiting.
    static sdk::DeploymentSettings Settings(const std::string& url = {}) {
        sdk::DeploymentSettings s = FastSettings();
        s.analytics.readyDelay = 0.0f;
        s.remoteConfig.url = url;
        s.remoteConfig.timeoutSeconds = 2;
        return s;
    }

    /// A fresh scene with the services and a ServicesManager whose targets record what they get.
    ServicesManager& BootManager(sdk::DeploymentSettings s) {
        // Tests that loop over cases boot several times. The old scene goes first and the static
        // state of the bridge and of the manager's singleton after it, so the next boot does not
        // meet instances from a destroyed scene.
        if (scene) {
            scene.reset();
            Bridge::ResetStaticsForTests();
            SingletonServices<ServicesManager>::ResetStatics();
        }
        // Clears the recordings, so each boot is judged by its own values and not by those of the
        // case before it.
        applied = {};
        Boot(std::move(s));
        engine::GameObject& obj = scene->CreateObject("ServicesManager");
        manager = &obj.AddComponent<ServicesManager>();
        scene->Awaken(obj);
        // The targets are set before the first frame runs. The lambdas capture the fixture, so
        // they write into `applied` for as long as this manager lives.
        manager->SetRemoteConfigTargets({[this](int v) { applied.adDuration.push_back(v); },
                                         [this](int v) { applied.bannerRefreshTime.push_back(v); },
                                         [this](const std::string& v) { applied.crossAds.push_back(v); }});
        return *manager;
    }

    /// Frames until `done` holds; a fetch runs on a worker thread, so real time passes too (bounded).
    bool FramesUntil(const std::function<bool()>& done, int maxMilliseconds = 4000) {
        // The limit is measured on the real clock because the number of frames says nothing about
        // how far the worker thread has come. The condition is tested before the limit, so one
        // that already holds returns true without running a frame.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMilliseconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            Frames(1);
            // The pause gives the worker time and keeps the loop from spinning: at 2 ms a round, a
            // wait of 4000 ms runs at most about 2000 frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    bool FramesUntilLogged(const LogCapture& log, const char* line, int maxMilliseconds = 4000) {
        return FramesUntil([&] { return log.Contains(line); }, maxMilliseconds);
    }

    // Finds the first line containing the text. A missing text gives the number of lines, which
    // callers must compare with Lines().size() before using the result as an index.
    static size_t IndexOf(const LogCapture& log, std::string_view text) {
        const auto& lines = log.Lines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) return i;
        return lines.size();
    }

    ServicesManager* manager = nullptr;
    Applied applied;
};

TEST_F(ServicesManagerTest, ServedValuesReachTheAdAndCrossPromotionServicesAfterActivation) {
    RemoteConfigServer server(saveDir);
    const std::string records = "3-https://cdn.example/a.mp4-https://store.example/a-Puzzle";
    // Inside the raw string, \n is a JSON escape, so parsing the answer yields a real line break
    // in the value. The log has to turn it back into a visible \n, or the value could start a log
    // line of its own.
    server.SetValues(R"({"adduration": "0", "banner_refresh_time": "30", "ad_inhouse": ")" + records +
                     R"(", "other_key": "line\nforged"})");
    LogCapture log;
    BootManager(Settings(server.Url()));
    ASSERT_TRUE(FramesUntil([&] { return !applied.crossAds.empty(); }));

    EXPECT_EQ(applied.adDuration, std::vector<int>{0}); // every interstitial request then goes through
    EXPECT_EQ(applied.bannerRefreshTime, std::vector<int>{30});
    EXPECT_EQ(applied.crossAds, std::vector<std::string>{records});
    EXPECT_TRUE(manager->IsFirebaseInitialized());
    // the start-up steps in their order; the keys are read in the activation's completion
    size_t last = 0;
    for (const char* line :
         {"Firebase Initialized", "RemoteConfig configured and ready!", "Fetching data...",
          "Fetch completed successfully!", "Remote data loaded and ready (last fetch time", "key: adduration - 0",
          "key: ad_inhouse - (", "key: banner_refresh_time - 30", "key: other_key - line\\nforged"}) {
        // A missing line yields an index equal to the size, so the ASSERT catches it first. The
        // order check then demands only that the index does not fall, so two of the texts may
        // share one log line.
        const size_t at = IndexOf(log, line);
        ASSERT_LT(at, log.Lines().size()) << line;
        EXPECT_GE(at, last) << line;
        last = at;
    }
    // The promotion list is logged by its size alone. The record above has 58 characters, so the
    // line ends in "(58 characters, 1 records)" and neither address shows up.
    EXPECT_TRUE(log.Contains("key: ad_inhouse - (" + std::to_string(records.size()) + " characters, 1 records)"));
    EXPECT_FALSE(log.Contains("cdn.example"));
    EXPECT_EQ(hub->LocalRemoteConfigService().FetchCount(), 1);
}

TEST_F(ServicesManagerTest, RemoteNumbersAreAppliedOnlyWhenWholeAndInsideTheirBounds) {
    RemoteConfigServer server(saveDir);
    // One text is served for both numbers, so a single case shows how the two ranges differ. An
    // empty optional means that the callback must not be called at all.
    struct Case {
        std::string value;
        std::optional<int> adDuration;    // applied, or kept (nullopt)
        std::optional<int> bannerRefresh; // bounds 5..3600
    };
    // The bounds themselves are accepted: 0 for the ad duration and 3600 for the banner, while 4
    // falls just below the banner's 5. Texts with a blank, a plus sign or a decimal point are
    // refused whole instead of being read up to the first odd character.
    const Case cases[] = {
        {"45", 45, 45},
        {"0", 0, std::nullopt},
        {"5000", 5000, std::nullopt},
        {"-1", std::nullopt, std::nullopt},
        {"x", std::nullopt, std::nullopt},
        {"99999999999", std::nullopt, std::nullopt},
        {" 45", std::nullopt, std::nullopt},
        {"+45", std::nullopt, std::nullopt},
        {"4.5", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"86401", std::nullopt, std::nullopt},
        {"3600", 3600, 3600},
        {"4", 4, std::nullopt},
    };
    for (const Case& c : cases) {
        // the promotion list comes last, so a refused number before it must not stop the loop
        server.SetValues(R"({"adduration": ")" + c.value + R"(", "banner_refresh_time": ")" + c.value +
                         R"(", "ad_inhouse": "1-v-g-n"})");
        LogCapture log;
        BootManager(Settings(server.Url()));
        ASSERT_TRUE(FramesUntil([&] { return !applied.crossAds.empty(); })) << c.value;
        EXPECT_EQ(applied.adDuration, c.adDuration ? std::vector<int>{*c.adDuration} : std::vector<int>{}) << c.value;
        EXPECT_EQ(applied.bannerRefreshTime, c.bannerRefresh ? std::vector<int>{*c.bannerRefresh} : std::vector<int>{})
            << c.value;
        // Each refused number logs one line. "45" gives 0, "5000" gives 1 because only the banner
        // refuses it, and "x" gives 2.
        const size_t refused = (c.adDuration ? 0u : 1u) + (c.bannerRefresh ? 0u : 1u);
        EXPECT_EQ(log.Count("the current value is kept"), refused) << c.value;
    }
}

TEST_F(ServicesManagerTest, BadAnswersKeepTheDefaultsWithOneLineSayingWhy) {
    RemoteConfigServer server(saveDir);
    struct Case {
        const char* mode;
        const char* why;
    };
    // Each mode makes the server answer wrongly in its own way. The reason differs from case to
    // case, while the two failure lines that follow are the same for all three.
    for (const Case& c : {Case{"malformed", "not a JSON object"}, Case{"oversized", "larger than the limit"},
                          Case{"error", "status 500"}}) {
        LogCapture log;
        BootManager(Settings(server.Url(c.mode)));
        ASSERT_TRUE(FramesUntilLogged(log, "Fetch encountered an error.")) << c.mode;
        // The extra frames leave room for a load that should not happen; without them the checks
        // for absent lines and values could pass merely by looking too early.
        Frames(3);
        EXPECT_EQ(log.Count(c.why), 1u) << c.mode;
        EXPECT_TRUE(log.Contains("Fetch failed for unknown reason")) << c.mode;
        EXPECT_FALSE(log.Contains("Remote data loaded")) << c.mode;
        EXPECT_TRUE(applied.adDuration.empty() && applied.bannerRefreshTime.empty() && applied.crossAds.empty());
        // The text "30" is still the default, so the failed answer has replaced nothing in the
        // configuration itself either.
        EXPECT_EQ(hub->RemoteConfig().GetString("adduration"), "30");
    }
}

TEST_F(ServicesManagerTest, ThrottledAnswerLogsWhenTheThrottleEnds) {
    RemoteConfigServer server(saveDir, {"--retry-after", "120"});
    LogCapture log;
    BootManager(Settings(server.Url("throttle")));
    ASSERT_TRUE(FramesUntilLogged(log, "Fetch throttled until "));
    const std::string& line = log.Lines()[IndexOf(log, "Fetch throttled until ")];
    // "until " is 6 characters long, so the text is cut right where the number starts. std::stod
    // stops at the first character that does not belong to the number, so the words after it do no
    // harm.
    const double until = std::stod(line.substr(line.find("until ") + 6));
    // The throttle ends 120 seconds after the game time at which the answer came in. That moment
    // lies between 0 and the present clock, which gives the two limits, with 0.1 as tolerance.
    EXPECT_GE(until, 120.0);
    EXPECT_LT(until, 120.0 + scene->clock.Time() + 0.1);
    EXPECT_TRUE(log.Contains("s of game time"));
    EXPECT_TRUE(applied.adDuration.empty());
}

TEST_F(ServicesManagerTest, SlowAnswerPastTheTimeoutKeepsTheDefaults) {
    RemoteConfigServer server(saveDir, {"--delay", "3"});
    sdk::DeploymentSettings s = Settings(server.Url("slow"));
    // The server holds its answer for 3 seconds, the fetch gives up after 1, and the test waits at
    // most 3. The error line must therefore come from the timeout and not from the late answer.
    s.remoteConfig.timeoutSeconds = 1;
    LogCapture log;
    BootManager(s);
    ASSERT_TRUE(FramesUntilLogged(log, "Fetch encountered an error.", 3000));
    EXPECT_TRUE(log.Contains("Fetch failed for unknown reason"));
    EXPECT_TRUE(applied.adDuration.empty() && applied.bannerRefreshTime.empty());
}

TEST_F(ServicesManagerTest, CanceledFetchIsLoggedAsCanceledAndStillPending) {
    RemoteConfigServer server(saveDir, {"--delay", "3"});
    LogCapture log;
    BootManager(Settings(server.Url("slow")));
    // Waiting for this line makes sure that a fetch is under way. The server's delay of 3 seconds
    // keeps it open while it is cancelled.
    ASSERT_TRUE(FramesUntilLogged(log, "Fetching data..."));
    hub->LocalRemoteConfigService().CancelFetch();
    ASSERT_TRUE(FramesUntilLogged(log, "Fetch canceled."));
    EXPECT_TRUE(log.Contains("Latest Fetch call still pending."));
    EXPECT_TRUE(applied.adDuration.empty());
}

TEST_F(ServicesManagerTest, AnalyticsReadinessFollowsTheInitialisedFlag) {
    sdk::DeploymentSettings s = Settings();
    s.analytics.readyDelay = 0.5f;
    BootManager(s);
    Bridge* bridge = Bridge::Instance();
    ASSERT_NE(bridge, nullptr);
    // Both events are sent before analytics is ready. They must be held back and come out later in
    // the order they were sent.
    bridge->SendEventLoadLevel(3);
    bridge->SendEventLoadLevel(12);
    // These frames have to stay short of the half second of readyDelay, or the checks for the
    // state before readiness would fail.
    Frames(20);
    EXPECT_FALSE(manager->isFirebaseInitialized);
    EXPECT_FALSE(bridge->IsFirebaseReady());
    EXPECT_TRUE(BridgeEvents().empty());
    ASSERT_TRUE(FramesUntil([&] { return manager->isFirebaseInitialized; }));
    EXPECT_TRUE(bridge->IsFirebaseReady());
    EXPECT_EQ(manager->dependencyStatus, sdk::DependencyStatus::Available);
    // Readiness alone sends nothing yet; one more frame lets the bridge's queue run. The level
    // number is padded to two digits, so 3 becomes LevelLoaded_03 and 12 stays LevelLoaded_12.
    Frames(1);
    EXPECT_EQ(BridgeEvents(), (std::vector<std::string>{"LevelLoaded_03", "LevelLoaded_12"}));
}

TEST_F(ServicesManagerTest, MissingDependenciesLeaveAnalyticsOffForTheRun) {
    sdk::DeploymentSettings s = Settings();
    s.analytics.dependenciesAvailable = false;
    LogCapture log;
    BootManager(s);
    Bridge::Instance()->SendEventLoadLevel(1);
    // With a ready delay of zero, a whole second is far more than a normal start needs, so what is
    // still empty now stays empty. The fetch and the topic subscription depend on the same
    // start-up and must be missing too.
    Seconds(1.0f);
    EXPECT_EQ(log.Count("Could not resolve all Firebase dependencies: UnavailableOther"), 1u);
    EXPECT_FALSE(manager->IsFirebaseInitialized());
    EXPECT_TRUE(BridgeEvents().empty());
    EXPECT_EQ(hub->LocalRemoteConfigService().FetchCount(), 0);
    EXPECT_TRUE(hub->LocalMessagingService().Topics().empty());
}

TEST_F(ServicesManagerTest, PushSubscribesToTheTopicAndHandsTheTokenToAttribution) {
    LogCapture log;
    BootManager(Settings());
    Frames(10);
    const std::string& topic = hub->Settings().pushTopic;
    EXPECT_EQ(hub->LocalMessagingService().Topics(), std::vector<std::string>{topic});
    ASSERT_TRUE(hub->LocalAttributionService().HasPushToken());
    const std::string token = hub->LocalAttributionService().PushTokenForTests();
    for (const char* line :
         {"Firebase Messaging Initialized", "SubscribeAsync completed", "RequestPermissionAsync completed"})
        EXPECT_EQ(log.Count(line), 1u) << line;
    // Neither the token nor the topic may appear in any line, including the three lines above that
    // report on messaging.
    for (const std::string& line : log.Lines()) {
        EXPECT_EQ(line.find(token), std::string::npos) << line;
        EXPECT_EQ(line.find(topic), std::string::npos) << line;
    }
}

TEST_F(ServicesManagerTest, DeliveredMessageIsLoggedWithoutItsRawTexts) {
    BootManager(Settings());
    // The start-up lines pass by in these frames, before the capture begins, so the log below
    // belongs to the delivered message.
    Frames(10);
    sdk::PushMessage m;
    // Title and body are treated differently: the title is logged with its line break escaped, the
    // body only by its length, here 17 characters.
    m.notification = sdk::PushMessage::Notification{"Hello\nforged line", "private body text", "news"};
    m.link = "https://figura.example/news?token=s3cret";
    m.data = {{"offer", std::string(300, 'v')}};
    LogCapture log;
    hub->LocalMessagingService().Deliver("sender-1", m);
    Frames(2);
    for (const char* line :
         {"Received a new message", "title: Hello\\nforged line", "body: (17 characters)", "android channel_id: news",
          "from: sender-1", "link: https://figura.example/news", "data:"})
        EXPECT_TRUE(log.Contains(line)) << line;
    // A data value is cut after 40 characters and marked with dots, so 300 characters of payload
    // cannot fill the log.
    EXPECT_TRUE(log.Contains(" offer: " + std::string(40, 'v') + "..."));
    for (const std::string& line : log.Lines()) {
        EXPECT_EQ(line.find("private body"), std::string::npos) << line;
        // The link check above would also match a line that carries the query, so this one proves
        // that everything from the question mark on was dropped.
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
}

TEST_F(ServicesManagerTest, TokensFromAnotherThreadReachAttributionOnTheMainThread) {
    BootManager(Settings());
    Frames(10);
    // the worker posts while the main thread drains frame after frame
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        // OnTokenReceived is called off the main thread here, 2000 times, while the main thread
        // runs frames and empties the same queue.
        for (int i = 0; i < 2000; ++i) manager->OnTokenReceived("worker", "token-" + std::to_string(i));
        finished = true;
    });
    while (!finished) Frames(1);
    worker.join();
    // The worker may post its last tokens after the final frame of the loop but before setting the
    // flag, so one more frame is needed once it has joined. Ending on token-1999 also shows that
    // the order was kept.
    Frames(1);
    EXPECT_EQ(hub->LocalAttributionService().PushTokenForTests(), "token-1999");
}

TEST_F(ServicesManagerTest, SocialSdkStartsAndReportsTheActivationOrItsFailure) {
    for (bool fails : {false, true}) {
        LogCapture log;
        // The steps of BootManager are written out because the failure has to be set after the hub
        // exists and before the manager awakens, which is when start-up begins.
        Boot(Settings());
        hub->LocalSocialService().SetFailStart(fails);
        engine::GameObject& obj = scene->CreateObject("ServicesManager");
        obj.AddComponent<ServicesManager>();
        scene->Awaken(obj);
        Frames(3);
        EXPECT_EQ(hub->LocalSocialService().ActivationCount(), fails ? 0 : 1);
        EXPECT_EQ(log.Count("Failed to Initialize the Facebook SDK"), fails ? 1u : 0u);
        // The next pass calls Boot directly, so the scene and the statics are cleared here, in the
        // same order as BootManager does it.
        scene.reset();
        Bridge::ResetStaticsForTests();
        SingletonServices<ServicesManager>::ResetStatics();
    }
}

} // namespace
} // namespace figura::test
