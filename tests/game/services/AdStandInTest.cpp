/*
 * Drives the local advertisement stage in two ways: through Bridge, as game code asks for ads, and
 * directly through the service hub. Each test boots first, and those that expect a loaded ad let
 * frames or ticks pass so that the load can land before anything is shown. Results are read from
 * grant counters, the stage's own counts and flags, or the order of listener calls. Scene frames
 * and hub ticks are separate steps here, and the test of reward timing depends on that difference.
 */
#include "ServicesFixture.h"
#include "game/services/Bridge.h"
#include "sdk/LocalAdStage.h"
#include "sdk/LocalAdView.h"

#include <gtest/gtest.h>

namespace figura::test {
namespace {

class AdStandInTest : public ServicesFixture {};

// One row of the reward table. The decision scripts how the stage ends the ad, while
// playerClosesEarly makes the test close it by hand during the countdown, so a row can be set to
// Watch and still expect no grant.
struct RewardCase {
    const char* name;
    sdk::AdDecision decision;
    bool playerClosesEarly;
    bool granted;
};

TEST_F(AdStandInTest, RewardIsGrantedOnlyWhenWatchedToTheEnd) {
    for (const RewardCase& c : {RewardCase{"watched", sdk::AdDecision::Watch, false, true},
                                RewardCase{"closed by decision", sdk::AdDecision::Close, false, false},
                                RewardCase{"closed by the player", sdk::AdDecision::Watch, true, false},
                                RewardCase{"none loaded", sdk::AdDecision::None, false, false}}) {
        SCOPED_TRACE(c.name);
        Boot();
        hub->AdStage().SetDecision(c.decision);
        Bridge* bridge = Bridge::Instance();
        Frames(10); // the networks start and the loads land
        int grants = 0;
        bridge->ShowRewardedAd([&] { ++grants; });
        Frames(2);
        // The close has to happen while the countdown runs, so the overlay must still have time
        // remaining; otherwise this row would end like the watched one.
        if (c.playerClosesEarly) {
            ASSERT_TRUE(hub->AdStage().IsShowing());
            const auto overlay = hub->AdStage().Overlay();
            ASSERT_TRUE(overlay);
            EXPECT_EQ(overlay->format, sdk::AdFormat::Rewarded);
            EXPECT_GT(overlay->remaining, 0.0f);
            hub->AdStage().CloseCurrent();
        }
        Seconds(3.0f); // longer than the countdown
        EXPECT_FALSE(hub->AdStage().IsShowing());
        EXPECT_EQ(grants, c.granted ? 1 : 0);
        // The loop boots again for each row. The scene goes first, then the static state of Bridge
        // and AdsManager, so that no row inherits ads or callbacks from the previous one.
        scene.reset();
        Bridge::ResetStaticsForTests();
        AdsManager::ResetStatics();
    }
}

TEST_F(AdStandInTest, ForcedNoFillFromSettingsMeansNoAdvertisementLoaded) {
    sdk::DeploymentSettings s = FastSettings();
    // The setting is changed before Boot because the services are started from it. The shown count
    // of 0 at the end proves the request never reached the screen, which a missing grant alone
    // would not.
    s.ads.forcedNoFill = true;
    Boot(s);
    Bridge* bridge = Bridge::Instance();
    Frames(5);
    EXPECT_FALSE(bridge->IsRewardedAdReady());
    EXPECT_FALSE(bridge->IsInterstitialAdReady());
    int grants = 0;
    bridge->ShowRewardedAd([&] { ++grants; });
    Seconds(3.0f);
    EXPECT_EQ(grants, 0);
    EXPECT_EQ(hub->AdStage().ShownCount(), 0);
}

TEST_F(AdStandInTest, RewardCompletionRunsOnTheNextFrameNotInsideTheSdkCallback) {
    Boot();
    Bridge* bridge = Bridge::Instance();
    Frames(10);
    int grants = 0;
    bridge->ShowRewardedAd([&] { ++grants; });
    Frames(1); // the ad service puts it on screen
    ASSERT_TRUE(hub->AdStage().IsShowing());
    hub->AdStage().WatchToEnd(); // the driver's "watched to the end" without waiting
    // Ticking the hub by zero seconds delivers the SDK report without running a scene frame, so
    // the reward stays in ExecuteOnMainThread and grants is still 0 until the next Frames call.
    hub->Tick(0.0f);             // the SDK side reports the reward ...
    EXPECT_EQ(grants, 0);
    EXPECT_FALSE(AdsManager::Instance(*scene)->ExecuteOnMainThread->IsEmpty()); // ... which waits for a frame
    Frames(1);
    EXPECT_EQ(grants, 1);
}

TEST_F(AdStandInTest, StandInNotificationsFollowTheStateMachine) {
    Boot();
    sdk::IFullScreenAd& ad = hub->Max().Interstitial("unit-a");
    std::vector<std::string> seen;
    sdk::FullScreenAdListener l;
    l.onLoaded = [&](const std::string&) { seen.push_back("loaded"); };
    l.onDisplayed = [&](const std::string&) { seen.push_back("displayed"); };
    l.onRevenuePaid = [&](const sdk::AdRevenue& r) { seen.push_back("revenue " + r.format); };
    l.onHidden = [&](const std::string&) { seen.push_back("hidden"); };
    l.onDisplayFailed = [&](const std::string&, const sdk::AdError&) { seen.push_back("display failed"); };
    ad.SetListener(l);
    // Starts as Failed so that the final Watched can only have come from a Show callback.
    sdk::AdOutcome outcome = sdk::AdOutcome::Failed;
    // Nothing is loaded yet, so this first Show produces the "display failed" entry that opens the
    // expected list.
    ad.Show([&](sdk::AdOutcome o) { outcome = o; });
    hub->Tick(0.1f);
    ad.Load();
    hub->Tick(0.1f);
    hub->Tick(0.1f);
    ASSERT_TRUE(ad.IsReady());
    ad.Show([&](sdk::AdOutcome o) { outcome = o; });
    EXPECT_TRUE(hub->AdStage().IsShowing());
    // Fifteen ticks of 0.1 s give the interstitial 1.5 s, enough to run out by itself and report
    // hidden.
    for (int i = 0; i < 15; ++i) hub->Tick(0.1f);
    EXPECT_EQ(outcome, sdk::AdOutcome::Watched);
    EXPECT_EQ(seen, (std::vector<std::string>{"display failed", "loaded", "displayed", "revenue INTER", "hidden"}));
}

TEST_F(AdStandInTest, LoadsFillAsScriptedPerNetworkAndFormat) {
    sdk::DeploymentSettings s = FastSettings();
    // A key names a network with a format, or a network alone. With a rate of 0.5, loads 1, 3 and
    // 5 miss and loads 2, 4 and 6 fill; "x" is no number, so that network keeps filling.
    s.ads.fillRates = {{"local-max/INTER", "0.5"}, {"local-admob", "x"}};
    Boot(s);
    sdk::LocalAdStage& stage = hub->AdStage();
    std::string fills;
    for (int i = 0; i < 6; ++i) fills += stage.TakeLoadFill("local-max", sdk::AdFormat::Interstitial) ? 'y' : 'n';
    EXPECT_EQ(fills, "nynyny") << "every second load";
    EXPECT_TRUE(stage.TakeLoadFill("local-max", sdk::AdFormat::Rewarded)) << "another format of the network";
    EXPECT_TRUE(stage.TakeLoadFill("local-admob", sdk::AdFormat::Banner)) << "a bad rate is ignored";
    // No format is given, so the two failures apply to whichever loads come next. The first two
    // banner loads use them up, which leaves SetFill as the only reason for the AppOpen miss
    // below.
    stage.FailNextLoads("local-admob", std::nullopt, 2);
    stage.SetFill("local-admob", sdk::AdFormat::AppOpen, false);
    fills.clear();
    for (int i = 0; i < 3; ++i) fills += stage.TakeLoadFill("local-admob", sdk::AdFormat::Banner) ? 'y' : 'n';
    EXPECT_EQ(fills, "nny");
    EXPECT_FALSE(stage.TakeLoadFill("local-admob", sdk::AdFormat::AppOpen));
    stage.FailNextInitializations("local-fallback", 1);
    EXPECT_FALSE(stage.TakeInitialization("local-fallback"));
    EXPECT_TRUE(stage.TakeInitialization("local-fallback"));
}

TEST_F(AdStandInTest, BannersTakeTurnsThroughTheBridge) {
    Boot();
    Bridge* bridge = Bridge::Instance();
    Frames(10);
    bridge->ShowMaxBannerAd();
    Frames(1);
    auto visible = hub->AdStage().VisibleBanners();
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0].network, "local-max");
    // Asking for the second network's banner must take the first one down, hence one visible
    // banner rather than two.
    bridge->ShowAdmobBannerAd();
    Frames(1);
    visible = hub->AdStage().VisibleBanners();
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0].network, "local-admob");
}

} // namespace
} // namespace figura::test

namespace figura::test {
namespace {

TEST_F(AdStandInTest, OverlayShowsTheCountdownAndItsCloseButtonEndsTheAdWithoutReward) {
    Boot();
    Bridge* bridge = Bridge::Instance();
    Frames(10);
    auto* view = scene->FindObjectOfType<sdk::LocalAdView>();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->OverlayShown());
    int grants = 0;
    bridge->ShowRewardedAd([&] { ++grants; });
    Frames(2);
    EXPECT_TRUE(view->OverlayShown());
    EXPECT_EQ(view->CountdownText(), "Reward in 2 s");
    Seconds(1.1f);
    EXPECT_EQ(view->CountdownText(), "Reward in 1 s");
    view->PressClose();
    // Together with the 1.1 s before the close this passes the full countdown, so a reward that
    // was merely delayed would show up in grants.
    Seconds(2.0f);
    EXPECT_FALSE(view->OverlayShown());
    EXPECT_EQ(grants, 0);
    EXPECT_EQ(hub->AdStage().ClosedEarlyCount(), 1);

    bridge->ShowMaxBannerAd();
    Frames(2);
    EXPECT_TRUE(view->BannerShown());
}

} // namespace
} // namespace figura::test
