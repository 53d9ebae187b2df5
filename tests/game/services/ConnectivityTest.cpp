/*
 * Checks how the game learns whether the network is there, from the smallest piece up. A
 * Reachability object is first driven through a lambda standing for the system reading, then
 * through deployment settings handed to a ServiceHub. Last, a running game is switched by driver
 * commands and the notice is watched frame by frame. Forced modes keep that last test independent
 * of the host's real connection.
 */
#include "app/Driver.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/net/Reachability.h"
#include "game/services/InternetConnectionChecker.h"
#include "sdk/DeploymentSettings.h"
#include "sdk/ServiceHub.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

namespace figura {
namespace {

using namespace engine;

TEST(Reachability, ForcedAnswersOverrideTheSystemReading) {
    bool system = true;
    Reachability r([&] { return system; });
    EXPECT_TRUE(r.IsReachable());
    system = false;
    EXPECT_FALSE(r.IsReachable()) << "auto asks the system each time";
    r.Force(Reachability::Mode::Reachable);
    EXPECT_TRUE(r.IsReachable());
    system = true;
    r.Force(Reachability::Mode::Unreachable);
    EXPECT_FALSE(r.IsReachable());
    // Mode names match exactly: a capital letter, a trailing space or an empty string is refused
    // rather than read as some default.
    for (const char* bad : {"", "Reachable", "offline", "auto "}) EXPECT_FALSE(Reachability::ParseMode(bad)) << bad;
}

TEST(Reachability, SettingsForceTheAnswerAndABadValueKeepsAuto) {
    struct Case {
        const char* value;
        Reachability::Mode expect;
        bool warns;
    };
    const Case cases[] = {{"unreachable", Reachability::Mode::Unreachable, false},
                          {"reachable", Reachability::Mode::Reachable, false},
                          {"sometimes", Reachability::Mode::Auto, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Opened before Parse and the hub, so a warning from either one is caught, and renewed for
        // each case so counts do not carry over.
        LogCapture log;
        sdk::DeploymentSettings s = sdk::DeploymentSettings::Parse(
            std::string(R"({"version": 1, "network": {"reachability": ")") + c.value + "\"}}", "test");
        sdk::ServiceHub hub(s, {});
        EXPECT_EQ(hub.Network().Forced(), c.expect);
        EXPECT_EQ(log.Contains("network.reachability"), c.warns);
    }
}

// The no-internet notice follows the network the way the watch loop checks it: every 15 s while connected,
// every 2 s while not.
TEST(InternetConnectionChecker, NoticeShowsWithinFifteenSecondsOfALossAndGoesWithinTwoOfTheReturn) {
    test::GameFixture game;
    Driver driver(game.App());
    ASSERT_TRUE(driver.Execute({{"cmd", "network"}, {"reachability", "reachable"}})["ok"].get<bool>());
    game.Frames(2);
    auto* checker = game.Scene().FindObjectOfType<InternetConnectionChecker>();
    ASSERT_NE(checker, nullptr);
    GameObject* notice = checker->connectionPopUpStatus.Get();
    ASSERT_NE(notice, nullptr);
    game.Seconds(16.0f); // past the first check made while connected
    EXPECT_FALSE(notice->ActiveSelf());

    const auto answer = driver.Execute({{"cmd", "network"}, {"reachability", "unreachable"}});
    EXPECT_FALSE(answer["reachable"].get<bool>());
    // Negative means not seen yet. The loop gives up after 960 frames, and frame 900 is the 15 s
    // mark, so the 15.05 s limit below leaves three frames of slack.
    float shownAfter = -1.0f;
    for (int f = 1; f <= 16 * 60 && shownAfter < 0.0f; ++f) {
        game.Frames(1);
        if (notice->ActiveSelf()) shownAfter = static_cast<float>(f) / 60.0f;
    }
    ASSERT_GT(shownAfter, 0.0f) << "no notice 16 s after the network went";
    EXPECT_LE(shownAfter, 15.05f);
    EXPECT_TRUE(checker->popUpActive);
    test::KeepPicture(game.App(), "no-internet.png");

    driver.Execute({{"cmd", "network"}, {"reachability", "reachable"}});
    game.Seconds(2.05f);
    EXPECT_FALSE(notice->ActiveSelf());
    EXPECT_FALSE(checker->popUpActive);

    // An unknown mode name comes back as a failed command.
    EXPECT_FALSE(driver.Execute({{"cmd", "network"}, {"reachability", "down"}})["ok"].get<bool>());
}

} // namespace
} // namespace figura
