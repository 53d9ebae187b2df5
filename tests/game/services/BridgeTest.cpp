/*
 * Tests the bridge through which the game reaches its services: analytics events, web pages and
 * the bridge's own lifetime. Events wait in the bridge's queue until analytics is ready and then
 * go out in the order they were sent, which the tests read from the service, the log lines and the
 * file. Bridge::Instance() creates the bridge in the current scene on first use and gives null
 * once that scene is gone. Its statics outlive the scene, so the order of Boot, Instance and
 * scene.reset matters in the tests.
 */
#include "game/services/Bridge.h"

#include "ServicesFixture.h"
#include "engine/core/Log.h"
#include "game/services/AnalyticsEvents.h"
#include "sdk/LocalAnalytics.h"

#include <gtest/gtest.h>

namespace figura::test {
namespace {

using engine::LogCapture;

// The names that went through the bridge's queue: the ad service's own revenue events do not wait in it.
std::vector<std::string> Names(const std::vector<sdk::SentEvent>& events) {
    std::vector<std::string> out;
    for (const auto& e : events)
        if (e.name != "ad_impression") out.push_back(e.name);
    return out;
}

class BridgeTest : public ServicesFixture {};

TEST_F(BridgeTest, EventsSentBeforeAnalyticsIsReadyGoOutInOrderOnceReady) {
    sdk::DeploymentSettings s = FastSettings();
    // Analytics becomes ready after 1 s: the first check at 0.5 s finds all four events waiting,
    // and the second at 1.5 s finds them sent.
    s.analytics.readyDelay = 1.0f;
    Boot(s);
    Bridge* bridge = Bridge::Instance();
    ASSERT_NE(bridge, nullptr);
    LogCapture log;
    bridge->SendEventLoadLevel(7);
    bridge->SendEventShowHint(12);
    bridge->SendEventToFirebase(std::string(AnalyticsEvents::UNLOCK_LEVEL_BY_AD));
    bridge->SendEventLoadLevel(10);

    Seconds(0.5f);
    EXPECT_TRUE(Names(hub->LocalAnalyticsService().SentEvents()).empty());
    EXPECT_EQ(bridge->LogEventFirebaseOnMainThread.size(), 4u);

    Seconds(1.0f);
    const std::vector<std::string> expected{"LevelLoaded_07", "Hint_12", "Unlock_Level_By_Ad", "LevelLoaded_10"};
    EXPECT_EQ(Names(hub->LocalAnalyticsService().SentEvents()), expected);
    EXPECT_TRUE(bridge->LogEventFirebaseOnMainThread.empty());

    // each send is followed by its own log line, in the same order; the hint also logs its request line
    std::vector<std::string> eventLines;
    // Matching the end of a line leaves out the request line "Hint Level 12", which does not end
    // with "Hint_12".
    for (const std::string& line : log.Lines())
        for (const std::string& name : expected)
            if (line.ends_with(name)) eventLines.push_back(name);
    EXPECT_EQ(eventLines, expected);
    EXPECT_TRUE(log.Contains("Hint Level 12"));

    // and the JSON-lines log in the save folder holds the same events
    const auto fromFile = sdk::LocalAnalytics::ReadLog(hub->LocalAnalyticsService().LogPath());
    EXPECT_EQ(Names(fromFile), expected);
    EXPECT_EQ(hub->LocalAnalyticsService().LogPath().parent_path(), saveDir);
}

TEST_F(BridgeTest, EventsWaitForeverWhenAnalyticsNeverStarts) {
    sdk::DeploymentSettings s = FastSettings();
    s.analytics.dependenciesAvailable = false;
    Boot(s);
    Bridge::Instance()->SendEventLoadLevel(1);
    Seconds(3.0f);
    EXPECT_TRUE(Names(hub->LocalAnalyticsService().SentEvents()).empty());
    // The static is read directly, so this check cannot create a bridge. The event is still
    // queued, neither dropped nor sent.
    EXPECT_EQ(Bridge::instance->LogEventFirebaseOnMainThread.size(), 1u);
}

TEST(AnalyticsEvents, TwoDigitLevelNames) {
    struct Case {
        int level;
        const char* loaded;
        const char* hint;
    };
    // The rows lie around the change in width: 9 is padded to "09", while 10 stays as it is.
    for (const Case& c : {Case{1, "LevelLoaded_01", "Hint_01"}, Case{7, "LevelLoaded_07", "Hint_07"},
                          Case{9, "LevelLoaded_09", "Hint_09"}, Case{10, "LevelLoaded_10", "Hint_10"},
                          Case{70, "LevelLoaded_70", "Hint_70"}}) {
        EXPECT_EQ(AnalyticsEvents::LevelLoaded(c.level), c.loaded);
        EXPECT_EQ(AnalyticsEvents::Hint(c.level), c.hint);
    }
}

TEST_F(BridgeTest, ImpressionEventKeepsItsSixParametersInOrderInTheLog) {
    Boot();
    const sdk::AdRevenue r{"local-max", "unit", "REWARDED", 0.25, 250000, "USD"};
    // This goes straight to analytics and not through the bridge's queue, so the event can be read
    // back from the file without running a frame.
    hub->Analytics().LogEvent(std::string(AnalyticsEvents::AD_IMPRESSION), AnalyticsEvents::AdImpressionParams(r));
    const auto events = sdk::LocalAnalytics::ReadLog(hub->LocalAnalyticsService().LogPath());
    ASSERT_EQ(events.size(), 1u);
    std::vector<std::string> keys;
    for (const auto& p : events[0].params) keys.push_back(p.name);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"ad_platform", "ad_source", "ad_unit_name", "ad_format", "value", "currency"}));
    EXPECT_EQ(std::get<double>(events[0].params[4].value), 0.25);
    // The platform is not among the values of r; AdImpressionParams adds it as the first
    // parameter.
    EXPECT_EQ(std::get<std::string>(events[0].params[0].value), "AppLovin");
}

TEST_F(BridgeTest, InstanceFindsOrCreatesOneBridgeAndADuplicateDestroysItself) {
    Boot();
    Bridge* first = Bridge::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Owner().Name(), "Bridge");
    EXPECT_EQ(Bridge::Instance(), first);

    engine::GameObject& dup = scene->CreateObject("Bridge2");
    dup.AddComponent<Bridge>();
    scene->Awaken(dup);
    // The duplicate is gone as soon as it is awakened, before a frame has run, so it cannot take
    // over as the instance.
    EXPECT_TRUE(dup.IsDestroyed());
    Frames(1);
    EXPECT_EQ(Bridge::Instance(), first); // the duplicate's end does not end the service run
    EXPECT_FALSE(Bridge::applicationIsQuitting);
}

TEST_F(BridgeTest, NoBridgeAfterShutdownAndCallsThroughWithBridgeAreSkipped) {
    Boot();
    ASSERT_NE(Bridge::Instance(), nullptr);
    scene.reset();
    // The capture starts after the shutdown, so the two lines counted below come from the direct
    // call and from WithBridge, one each.
    LogCapture log;
    EXPECT_EQ(Bridge::Instance(), nullptr);
    bool ran = false;
    WithBridge([&](Bridge&) { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_EQ(log.Count("already destroyed on application quit"), 2u);
}

TEST_F(BridgeTest, WebPagesOpenAddressesFromSettingsAsOneArgument) {
    sdk::DeploymentSettings s = FastSettings();
    s.web.storePage = "https://store.example/details";
    s.web.applicationId = "com.example.game&x=1";
    // This is not a web address, so the bridge must refuse it with one log line and launch
    // nothing: three calls lead to two launches.
    s.web.privacyPolicy = "javascript:alert(1)";
    Boot(s);
    Bridge* bridge = Bridge::Instance();
    LogCapture log;
    bridge->OpenRate();
    bridge->TermsOfService();
    bridge->PrivacyPolicy();
    ASSERT_EQ(launched.size(), 2u);
    // The & and = of the id arrive as %26 and %3D. Unescaped, they would end the id and begin a
    // second query parameter.
    EXPECT_EQ(launched[0],
              (std::vector<std::string>{"xdg-open", "https://store.example/details?id=com.example.game%26x%3D1"}));
    EXPECT_EQ(launched[1], (std::vector<std::string>{"xdg-open", s.web.termsOfService}));
    EXPECT_EQ(log.Count("refused to open a web address"), 1u);
}

} // namespace
} // namespace figura::test

namespace figura::test {
namespace {

TEST_F(BridgeTest, HomeSceneIsForgottenWithItsScene) {
    Boot();
    EXPECT_TRUE(Bridge::IsHomeScene(scene.get()));
    scene.reset(); // no bridge was ever made
    engine::LogCapture log;
    EXPECT_EQ(Bridge::Instance(), nullptr);
    // The message differs from the one after a shutdown, because no bridge existed to mark the
    // application as quitting. What is missing here is a scene to create one in.
    EXPECT_EQ(log.Count("no scene to create 'Bridge' in"), 1u);
}

} // namespace
} // namespace figura::test
