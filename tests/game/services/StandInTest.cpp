#include "RemoteConfigServer.h"
#include "ServicesFixture.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/services/Bridge.h"
#include "sdk/LogText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace figura::test {
namespace {

using engine::LogCapture;

class StandInTest : public ServicesFixture {};

TEST_F(StandInTest, PushTokenReachesAttributionButNeverTheLog) {
    Boot();
    LogCapture log;
    std::string received;
    hub->Messaging().SetHandlers({}, [&](const std::string&, const std::string& token) {
        received = token;
        hub->Attribution().SetPushToken(token);
    });
    hub->Messaging().Subscribe("com.example.figura", {});
    // A tick of zero length is enough to deliver the token, since delivery depends on the tick and
    // not on time passing.
    hub->Tick(0.0f);
    // The search below needs a real token: an empty text is found at position 0 of every line and
    // would fail the test for the wrong reason.
    ASSERT_FALSE(received.empty());
    EXPECT_TRUE(hub->LocalAttributionService().HasPushToken());
    EXPECT_EQ(hub->LocalAttributionService().PushTokenForTests(), received);
    // Without a single captured line the loop would pass and prove nothing.
    ASSERT_FALSE(log.Lines().empty());
    for (const std::string& line : log.Lines()) {
        EXPECT_EQ(line.find(received), std::string::npos) << line;
        EXPECT_EQ(line.find("com.example.figura"), std::string::npos) << line;
    }
}

TEST_F(StandInTest, AdjustEventsGoThroughTheMainThreadQueueAndLogNoToken) {
    Boot();
    Bridge* bridge = Bridge::Instance();
    LogCapture log;
    bridge->SendEventToAdjust("abc123token");
    // The count is still 0 right after the call and 1 after a frame, which shows that the event
    // waited in the queue instead of being sent at once.
    EXPECT_EQ(hub->LocalAttributionService().TrackedEventCount(), 0);
    Frames(1);
    EXPECT_EQ(hub->LocalAttributionService().TrackedEventCount(), 1);
    for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("abc123token"), std::string::npos) << line;
}

TEST_F(StandInTest, RemoteConfigFetchReturnsTheSettingsValuesAfterDefaultsInOrder) {
    sdk::DeploymentSettings s = FastSettings();
    // One value overrides a default and the other has no default, so both ways of merging are
    // covered. banner_refresh_time is left out to show that its default survives.
    s.remoteConfig.values = {{"adduration", "45"}, {"extra_key", "x"}};
    Boot(s);
    sdk::IRemoteConfig& rc = hub->RemoteConfig();
    bool defaultsDone = false, fetched = false, activated = false;
    rc.SetDefaults({{"adduration", "30"}, {"ad_inhouse", ""}, {"banner_refresh_time", "15"}},
                   [&](sdk::TaskResult r) { defaultsDone = r.Ok(); });
    EXPECT_FALSE(defaultsDone); // completions are asynchronous
    hub->Tick(0.1f);
    EXPECT_TRUE(defaultsDone);
    EXPECT_EQ(rc.GetString("adduration"), "30");
    rc.Fetch(0.0, [&](sdk::TaskResult r) { fetched = r.Ok(); });
    hub->Tick(0.1f);
    EXPECT_TRUE(fetched);
    EXPECT_EQ(rc.Info().lastFetchStatus, sdk::FetchInfo::Status::Success);
    rc.Activate([&](bool) { activated = true; });
    hub->Tick(0.1f);
    EXPECT_TRUE(activated);
    EXPECT_EQ(rc.GetString("adduration"), "45");
    EXPECT_EQ(rc.GetString("banner_refresh_time"), "15");
    // The defaults keep the order in which they were set, and a key known only from the fetch
    // follows them. adduration is in both sets but is listed once, in its old place.
    EXPECT_EQ(rc.Keys(), (std::vector<std::string>{"adduration", "ad_inhouse", "banner_refresh_time", "extra_key"}));
}

TEST_F(StandInTest, FailingFetchKeepsTheDefaults) {
    sdk::DeploymentSettings s = FastSettings();
    s.remoteConfig.values = {{"adduration", "45"}};
    // The failure wins although a value is configured, so "45" must not show up anywhere.
    s.remoteConfig.fetchFails = true;
    Boot(s);
    sdk::IRemoteConfig& rc = hub->RemoteConfig();
    rc.SetDefaults({{"adduration", "30"}}, {});
    sdk::TaskResult result;
    rc.Fetch(0.0, [&](sdk::TaskResult r) { result = r; });
    hub->Tick(0.1f);
    EXPECT_EQ(result.status, sdk::TaskResult::Status::Faulted);
    EXPECT_EQ(rc.Info().lastFetchStatus, sdk::FetchInfo::Status::Failure);
    EXPECT_EQ(rc.GetString("adduration"), "30");
}

TEST_F(StandInTest, CrossPromotionContainerIsScaledAndLosesItsImage) {
    Boot();
    Bridge* bridge = Bridge::Instance();
    struct Case {
        bool withImage;
    };
    for (const Case& c : {Case{false}, Case{true}}) {
        engine::GameObject& box = scene->CreateObject("Container");
        box.AddComponent<engine::RectTransform>();
        if (c.withImage) box.AddComponent<engine::Image>();
        scene->Awaken(box);
        // The scale of 0.8 applies to both axes. The image is gone as soon as the call returns,
        // with no frame in between, and a container without an image passes through the same call
        // unharmed.
        bridge->ShowCrossAds(&box, 0.8f, 0.5f);
        EXPECT_FLOAT_EQ(box.transform.LocalScale().x, 0.8f);
        EXPECT_FLOAT_EQ(box.transform.LocalScale().y, 0.8f);
        EXPECT_EQ(box.GetComponent<engine::Image>(), nullptr);
        EXPECT_NE(box.GetComponent<engine::RectTransform>(), nullptr);
    }
    Frames(1);
}

TEST(LogSafe, EscapesControlCharactersAndTruncates) {
    struct Case {
        std::string in;
        size_t max;
        std::string out;
    };
    // The length of 3 is given because a plain literal would end at its zero byte. The limit does
    // not count the dots: "abcdef" with a limit of 3 becomes "abc...", which is 6 characters long.
    for (const Case& c : {Case{"plain", 200, "plain"}, Case{"a\nb\r\tc", 200, "a\\nb\\r\\tc"},
                          Case{std::string("x\0y", 3), 200, "x\\x00y"}, Case{"abcdef", 3, "abc..."}}) {
        EXPECT_EQ(sdk::LogSafe(c.in, c.max), c.out);
    }
}

} // namespace
} // namespace figura::test

namespace figura::test {
namespace {

class RemoteServerTest : public ServicesFixture {
protected:
    // The fetch runs on a worker thread: tick until its completion ran (bounded).
    sdk::TaskResult FetchNow() {
        std::optional<sdk::TaskResult> result;
        hub->RemoteConfig().Fetch(0.0, [&](sdk::TaskResult r) { result = r; });
        // At most 500 rounds with a pause of 10 ms each, so the wait ends after about 5 seconds
        // even if no answer comes.
        for (int i = 0; i < 500 && !result; ++i) {
            hub->Tick(0.0f);
            if (!result) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // A fetch that never completed is reported as Canceled. That is neither Ok nor Faulted, so
        // the checks of both callers fail instead of passing by chance.
        return result.value_or(sdk::TaskResult{sdk::TaskResult::Status::Canceled, {}});
    }
};

TEST_F(RemoteServerTest, FetchReadsTheLocalServersTextValues) {
    RemoteConfigServer server(saveDir);
    server.SetValues(R"({"adduration": "0", "banner_refresh_time": 30, "x": "y"})");
    sdk::DeploymentSettings s = FastSettings();
    s.remoteConfig.url = server.Url();
    Boot(s);
    LogCapture log;
    hub->RemoteConfig().SetDefaults({{"adduration", "30"}, {"banner_refresh_time", "15"}}, {});
    const auto r = FetchNow();
    EXPECT_TRUE(r.Ok());
    bool activated = false;
    hub->RemoteConfig().Activate([&](bool) { activated = true; });
    hub->Tick(0.0f);
    EXPECT_TRUE(activated);
    EXPECT_EQ(hub->RemoteConfig().GetString("adduration"), "0");
    EXPECT_EQ(hub->RemoteConfig().GetString("banner_refresh_time"), "15"); // a number is not a text: skipped
    EXPECT_EQ(hub->RemoteConfig().GetString("x"), "y");
    // The skipped key is named in exactly one log line, so a value of the wrong type does not
    // vanish silently.
    EXPECT_EQ(log.Count("banner_refresh_time"), 1u);
}

TEST_F(RemoteServerTest, BadAnswersAndRefusedAddressesFailTheFetchAndKeepDefaults) {
    RemoteConfigServer server(saveDir);
    struct Case {
        std::string url;
        const char* logged;
    };
    // The first case fails on the content of an answer, the other two on the address itself: a
    // host other than the local server, and a file path. All three must end as a faulted fetch.
    for (const Case& c : {Case{server.Url("malformed"), "not a JSON object"},
                          Case{"http://config.example/config", "refused to fetch a web address"},
                          Case{"file:///etc/passwd", "refused to fetch a web address"}}) {
        sdk::DeploymentSettings s = FastSettings();
        s.remoteConfig.url = c.url;
        Boot(s);
        LogCapture log;
        hub->RemoteConfig().SetDefaults({{"adduration", "30"}}, {});
        EXPECT_EQ(FetchNow().status, sdk::TaskResult::Status::Faulted) << c.url;
        EXPECT_EQ(log.Count(c.logged), 1u) << c.url;
        EXPECT_EQ(hub->RemoteConfig().GetString("adduration"), "30");
        // The next pass boots a new scene, so static state that refers to the old one is dropped
        // after it, here including that of AdsManager.
        scene.reset();
        Bridge::ResetStaticsForTests();
        AdsManager::ResetStatics();
    }
}

} // namespace
} // namespace figura::test
