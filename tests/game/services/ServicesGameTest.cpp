#include "RemoteConfigServer.h"
#include "engine/core/Log.h"
#include "sdk/ServiceHub.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace figura::test {
namespace {

using engine::LogCapture;

GameFixture::Options WithConfigurationAt(const std::filesystem::path& folder, const std::string& url) {
    GameFixture::Options o;
    o.settingsFile = folder / "settings.json";
    std::ofstream(o.settingsFile) << R"({"version": 1, "remoteConfig": {"url": ")" << url
                                  << R"(", "timeoutSeconds": 2}})";
    return o;
}

// Frames until the log holds `line`; the fetch runs on a worker thread, so real time passes too.
bool PlayUntilLogged(GameFixture& game, const LogCapture& log, const char* line) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!log.Contains(line)) {
        if (std::chrono::steady_clock::now() > until) return false;
        game.Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

/// The events the game sent through the bridge; the ad service's impressions go straight to analytics.
std::vector<std::string> SentNames(GameFixture& game) {
    std::vector<std::string> names;
    for (const auto& e : game.Scene().GetSystem<sdk::ServiceHub>()->LocalAnalyticsService().SentEvents())
        if (e.name != "ad_impression") names.push_back(e.name);
    return names;
}

TEST(ServicesGame, ServedConfigurationIsReadByTheGamesServicesManager) {
    const auto folder = FreshFolder("services-game");
    RemoteConfigServer server(folder);
    server.SetValues(R"({"adduration": "45", "banner_refresh_time": "20", "ad_inhouse": ""})");
    LogCapture log;
    GameFixture game(WithConfigurationAt(folder, server.Url()));
    ASSERT_TRUE(PlayUntilLogged(game, log, "key: banner_refresh_time - 20"));
    EXPECT_TRUE(log.Contains("key: adduration - 45"));
    EXPECT_EQ(log.Count("Fetching data..."), 1u);
    // the first launch opened level 1; its event waited for analytics and went out
    EXPECT_EQ(SentNames(game), std::vector<std::string>{"LevelLoaded_01"});
}

TEST(ServicesGame, NoConfigurationServerKeepsTheDefaultsAndTheGamePlaysOn) {
    const auto folder = FreshFolder("services-game");
    LogCapture log;
    // nothing listens on port 1: the connection is refused at once
    GameFixture game(WithConfigurationAt(folder, "http://127.0.0.1:1/config"));
    ASSERT_TRUE(PlayUntilLogged(game, log, "Fetch encountered an error."));
    EXPECT_TRUE(log.Contains("Fetch failed for unknown reason"));
    game.Seconds(1.0f);
    EXPECT_FALSE(log.Contains("Remote data loaded"));
    EXPECT_FALSE(log.Contains("key: "));
    EXPECT_EQ(SentNames(game), std::vector<std::string>{"LevelLoaded_01"});
}

} // namespace
} // namespace figura::test
