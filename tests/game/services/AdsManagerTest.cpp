// The ad service over the local networks, scripted as a test needs them: pacing, retries, the backup
// network, rewards, revenue, banners and the app-open ad. Requests go through the bridge as the game's do.
#include "game/services/AdsManager.h"

#include "ServicesFixture.h"
#include "engine/core/Log.h"
#include "game/services/Bridge.h"
#include "sdk/LocalAdStage.h"
#include "sdk/LocalBannerAd.h"
#include "sdk/LocalFullScreenAd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace figura::test {
namespace {

using sdk::AdFormat;

// Start has to run before the other helpers: bridge and ads are null until it has set them. A test
// then asks for something through the bridge, runs frames so that the service can act on it, and
// reads the outcome from the stage, the service's fields or the analytics events.
class AdsManagerTest : public ServicesFixture {
protected:
    void Start(sdk::DeploymentSettings s = FastSettings()) {
        Boot(std::move(s));
        bridge = Bridge::Instance();
        ads = AdsManager::Instance(*scene);
        Frames(10); // the networks start, the bids answer and the first loads land
    }
    sdk::LocalAdStage& Stage() { return hub->AdStage(); }
    [[nodiscard]] std::optional<sdk::AdOverlay> Overlay() { return Stage().Overlay(); }
    /// The player watches whatever covers the screen.
    void PassAd() {
        Frames(2); // a request is on screen from the service's next frame
        // The cap of 3600 frames ends the loop when an ad does not close, so a test fails on its
        // own checks instead of hanging. With nothing on screen the loop does not run at all.
        for (int i = 0; i < 60 * 60 && Stage().IsShowing(); ++i) Frames(1);
        Frames(3); // its notifications reach the service
    }
    /// Asks for an interstitial as a game moment does; true when one came on screen.
    bool InterstitialShows() {
        // The number of ads shown is compared, not what covers the screen now, so an ad that
        // opened and closed again within the two frames still counts.
        const int before = Stage().ShownCount();
        bridge->ShowInterstitialAd(false);
        Frames(2);
        const bool shown = Stage().ShownCount() > before;
        // This runs after a refused request too and then takes just five frames. It leaves the
        // screen clear, so the next request in a test is not blocked by this one's ad.
        PassAd();
        return shown;
    }
    // The result points into the analytics service's events and copies nothing, so read it before
    // more frames run or the run ends.
    std::vector<const sdk::SentEvent*> Impressions() {
        std::vector<const sdk::SentEvent*> out;
        for (const sdk::SentEvent& e : hub->LocalAnalyticsService().SentEvents())
            if (e.name == "ad_impression") out.push_back(&e);
        return out;
    }
    // This is the scene's clock, which stands still under a full-screen ad. It does not measure
    // the time an ad takes.
    double GameTime() { return scene->clock.Time(); }
    /// The run is over; the next case of a table boots a new one.
    void EndRun() {
        // The scene goes first, so its teardown still finds the statics. The resets then clear
        // what it leaves behind: without them Bridge::Instance() would go on returning null, as it
        // does after a scene's end.
        scene.reset();
        Bridge::ResetStaticsForTests();
        AdsManager::ResetStatics();
    }

    // The scene owns what both pointers refer to, so they dangle from EndRun until the next Start.
    Bridge* bridge = nullptr;
    AdsManager* ads = nullptr;
};

TEST_F(AdsManagerTest, NoInterstitialInTheFirstAdDurationThenOnePerAdDurationCountedFromTheClose) {
    Start();
    EXPECT_FALSE(InterstitialShows()) << "at the start of the run";
    // With the ten frames of Start and the seven of the refused request this comes to about 28.3 s
    // at sixty frames a second. The 2 s below, with another refused request, bring it to about
    // 30.4 s.
    Seconds(28.0f);
    EXPECT_FALSE(InterstitialShows()) << "still within the first 30 s";
    Seconds(2.0f);
    ASSERT_TRUE(InterstitialShows());
    Seconds(10.0f);
    EXPECT_FALSE(InterstitialShows()) << "10 s after the last one";
    // About 29.2 s have now passed since the close, counting the frames of the refused request.
    // The next 1.5 s make it about 30.8 s, past the gap of 30 s.
    Seconds(19.0f);
    EXPECT_FALSE(InterstitialShows()) << "30 s after the request, but not yet after the close";
    Seconds(1.5f);
    EXPECT_TRUE(InterstitialShows());
    // with no pacing asked (the remote value 0), each request goes through
    ASSERT_TRUE(ads->SetAdDuration(0.0f));
    EXPECT_TRUE(InterstitialShows());
    EXPECT_TRUE(InterstitialShows());
}

TEST_F(AdsManagerTest, RemoteNumbersOutsideTheirBoundsAreRefusedAndTheOldValueKept) {
    Start();
    struct Case {
        float value;
        bool adDuration;
        bool banner;
    };
    // The rows sit on and just past the bounds. A refresh time passes from 5 to 3600, while an ad
    // duration may also be 0 and may exceed 3600, but not reach 86401. Values that are not finite
    // are refused by both.
    const Case cases[] = {{45.0f, true, true},     {0.0f, true, false},      {-1.0f, false, false},
                          {4.0f, true, false},     {5.0f, true, true},       {3600.0f, true, true},
                          {3601.0f, true, false},  {86401.0f, false, false}, {NAN, false, false},
                          {INFINITY, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The service keeps its state from row to row, so a refusal has to preserve the last
        // accepted value. After 45 is taken, the row with 0 sets the ad duration to 0 but must
        // leave the refresh time at 45.
        const float duration = ads->adDuration;
        const float refresh = ads->bannerRefreshTime;
        engine::LogCapture log;
        EXPECT_EQ(ads->SetAdDuration(c.value), c.adDuration);
        EXPECT_EQ(ads->SetBannerRefreshTime(c.value), c.banner);
        EXPECT_EQ(ads->adDuration, c.adDuration ? c.value : duration);
        EXPECT_EQ(ads->bannerRefreshTime, c.banner ? c.value : refresh);
        // A refusal writes one line and an accepted value none: -1 gives two lines, 4 gives one
        // and 5 gives none.
        EXPECT_EQ(log.Lines().size(), static_cast<size_t>(!c.adDuration) + static_cast<size_t>(!c.banner));
    }
}

TEST_F(AdsManagerTest, FailedRewardedLoadsRetryAfterTwoFourEightUpToSixtyFourSeconds) {
    // Boot is used here instead of Start because the failures must be armed before the service
    // exists and sends its first load.
    Boot();
    Stage().FailNextLoads("local-max", AdFormat::Rewarded, 7);
    Bridge::Instance();
    ads = AdsManager::Instance(*scene);
    std::vector<double> failedAt;
    int seen = 0;
    // The 200 s limit also tests the cap. The six measured waits add up to 126 s and a seventh of
    // 64 s makes 190 s, which fits; a seventh wait of 128 s would end the loop with no ad ready.
    for (int i = 0; i < 60 * 200 && !ads->IsRewardedAdReady(); ++i) {
        Frames(1);
        // A failure is noticed by the attempt counter going up, so its time is exact to about a
        // frame. The tolerance of 0.1 s below covers that and the load itself.
        if (ads->retryRewardedAttempt > seen) failedAt.push_back(GameTime());
        seen = ads->retryRewardedAttempt;
    }
    Frames(3); // the fill's notification
    ASSERT_TRUE(ads->IsRewardedAdReady()) << "the eighth load fills";
    EXPECT_EQ(ads->retryRewardedAttempt, 0) << "a success resets the back-off";
    ASSERT_EQ(failedAt.size(), 7u);
    const double waits[] = {2, 4, 8, 16, 32, 64};
    for (size_t i = 0; i + 1 < failedAt.size(); ++i)
        EXPECT_NEAR(failedAt[i + 1] - failedAt[i], waits[i], 0.1) << "wait after failure " << i + 1;
    EXPECT_TRUE(ads->IsInterstitialAdReady()) << "the other format is not held up";
}

TEST_F(AdsManagerTest, RewardedComesFromTheBackupNetworkWhenThePrimaryHasNothing) {
    struct Case {
        const char* name;
        std::vector<std::string> noFill;
        std::optional<std::string> servedBy;
    };
    // An entry in noFill names a network with a format or a network alone. The last row leaves no
    // source for a rewarded ad, so nothing may be shown, paused or granted.
    const Case cases[] = {
        {"primary fills", {}, "local-max"},
        {"primary empty", {"local-max/REWARDED"}, "local-fallback"},
        {"both empty", {"local-max/REWARDED", "local-fallback"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sdk::DeploymentSettings s = FastSettings();
        s.ads.noFill = c.noFill;
        Start(s);
        int grants = 0;
        bridge->ShowRewardedAd([&] { ++grants; });
        Frames(2);
        const auto overlay = Overlay();
        ASSERT_EQ(overlay.has_value(), c.servedBy.has_value());
        if (overlay) {
            EXPECT_EQ(overlay->network, *c.servedBy);
            EXPECT_EQ(overlay->format, AdFormat::Rewarded);
        }
        // The pause has to follow the ad, not the request. If a request that found no ad paused
        // the clock, there would be no close to resume it.
        EXPECT_EQ(scene->clock.IsPausedFor(engine::PauseReason::Advertisement), c.servedBy.has_value());
        PassAd();
        EXPECT_EQ(grants, c.servedBy ? 1 : 0);
        EXPECT_FALSE(scene->clock.IsPaused());
        // The extra time would bring out a second grant that arrives late, for example from a
        // notification handled twice.
        Seconds(5.0f);
        EXPECT_EQ(grants, c.servedBy ? 1 : 0) << "runs once";
        EndRun();
    }
}

TEST_F(AdsManagerTest, AMainNetworkThatNeverStartsLeavesTheBackupNetworkServing) {
    sdk::DeploymentSettings s = FastSettings();
    s.ads.failInit = {"local-max"};
    Start(s);
    Seconds(5.0f);
    EXPECT_FALSE(ads->isInitializedMax);
    // This stays false although a rewarded ad can still be served below, so it tells about the
    // main network and not about whether any ad is to be had.
    EXPECT_FALSE(bridge->IsAdsReady());
    EXPECT_TRUE(ads->isInitializedFallbackAds);
    int grants = 0;
    bridge->ShowRewardedAd([&] { ++grants; });
    Frames(2);
    ASSERT_TRUE(Overlay());
    EXPECT_EQ(Overlay()->network, "local-fallback");
    PassAd();
    EXPECT_EQ(grants, 1);
}

TEST_F(AdsManagerTest, AClosedRewardedAdLeavesNothingArmedForALaterReward) {
    Start();
    int first = 0;
    int second = 0;
    // Close ends the ad without a reward, so the close notification has to drop the waiting action
    // by itself.
    Stage().SetDecision(sdk::AdDecision::Close);
    bridge->ShowRewardedAd([&] { ++first; });
    PassAd();
    // OnRewardEarned holds the action of the current request. Had it survived the close, the
    // reward of a later ad could have run it, which the two separate counters at the end would
    // show.
    EXPECT_FALSE(ads->OnRewardEarned);
    Stage().SetDecision(sdk::AdDecision::Watch);
    Seconds(1.0f); // the reload
    bridge->ShowRewardedAd([&] { ++second; });
    PassAd();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(AdsManagerTest, TheGameClockStandsStillUnderAFullScreenAdAndResumesWhereItWas) {
    sdk::DeploymentSettings s = FastSettings();
    s.ads.rewardedSeconds = 10.0f;
    Start(s);
    // Game time is not negative, so -1 stands for a routine that has not fired yet.
    double routineAt = -1.0;
    const double startedAt = GameTime();
    // The references are passed as parameters and not captured. The lambda is a temporary that is
    // gone after this statement, and a coroutine that resumed later would read its captures from
    // freed storage; parameters are kept in the coroutine's own frame.
    ads->StartRoutine([](double& at, engine::Scene& s) -> engine::Routine {
        co_await engine::WaitForSeconds(3.0f);
        at = s.clock.Time();
    }(routineAt, *scene));
    Seconds(1.0f);
    bridge->ShowRewardedAd([] {});
    Frames(2);
    ASSERT_TRUE(Stage().IsShowing());
    // About 1 s of the routine's 3 s is gone here, so some 2 s are left. The 2.5 s below would
    // fire it if its timer went on under the ad.
    const double frozen = GameTime();
    Seconds(2.5f); // longer than the routine has left, shorter than the countdown
    EXPECT_EQ(GameTime(), frozen);
    EXPECT_LT(routineAt, 0.0) << "a timer does not fire under the ad";
    PassAd();
    // The clock may move only in the few frames after the close, about 0.05 s, however long the ad
    // was.
    EXPECT_NEAR(GameTime(), frozen, 0.1);
    Seconds(2.5f);
    EXPECT_NEAR(routineAt - startedAt, 3.0, 0.05) << "it fires after 3 s of game time, the ad not counted";
}

TEST_F(AdsManagerTest, EveryShownAdvertisementSendsAnImpressionWithItsParameters) {
    sdk::DeploymentSettings s = FastSettings();
    const sdk::MaxSettings max = s.max;
    Start(s);
    // Without this the interstitial would be refused, as the run has only just begun.
    ads->SetAdDuration(0.0f);
    ASSERT_TRUE(InterstitialShows());
    bridge->ShowRewardedAd([] {});
    PassAd();
    Frames(2);
    const auto impressions = Impressions();
    std::vector<std::string> formats;
    for (const sdk::SentEvent* e : impressions) {
        ASSERT_EQ(e->params.size(), 6u);
        EXPECT_EQ(e->params[0].name, "ad_platform");
        EXPECT_EQ(std::get<std::string>(e->params[0].value), "AppLovin");
        EXPECT_EQ(e->params[1].name, "ad_source");
        EXPECT_EQ(std::get<std::string>(e->params[1].value), "local-max");
        EXPECT_EQ(e->params[2].name, "ad_unit_name");
        EXPECT_EQ(e->params[3].name, "ad_format");
        const std::string format = std::get<std::string>(e->params[3].value);
        formats.push_back(format);
        // The expected unit is chosen by the event's own format, so an event that pairs one format
        // with another's unit fails.
        const std::string unit = format == "INTER"      ? max.androidInterstitialAdUnitID
                                 : format == "REWARDED" ? max.androidRewardedAdUnitID
                                                        : max.androidBannerAdUnitID;
        EXPECT_EQ(std::get<std::string>(e->params[2].value), unit);
        EXPECT_EQ(e->params[4].name, "value");
        EXPECT_DOUBLE_EQ(std::get<double>(e->params[4].value), s.ads.revenuePerImpression);
        EXPECT_EQ(e->params[5].name, "currency");
        EXPECT_EQ(std::get<std::string>(e->params[5].value), "USD");
    }
    // There is one event for each ad, in the order they appeared. The banner is the one from
    // local-max, loaded during Start; the menu banner from local-admob adds none.
    EXPECT_EQ(formats, (std::vector<std::string>{"BANNER", "INTER", "REWARDED"}));
}

TEST_F(AdsManagerTest, TheHeaderBidGoesWithTheFirstLoadOfEachUnitOnly) {
    for (const bool bids : {true, false}) {
        SCOPED_TRACE(bids);
        Boot();
        // The answer has to be set before the service is made, because it asks for its bids as it
        // starts. That is why this test does not use Start.
        hub->LocalHeaderBiddingService().SetNoBids(!bids);
        bridge = Bridge::Instance();
        ads = AdsManager::Instance(*scene);
        Frames(10);
        // The count is three with and without bids: a request that brings no bid is not repeated.
        EXPECT_EQ(hub->LocalHeaderBiddingService().RequestCount(), 3) << "banner, interstitial and rewarded";
        // A missing bid does not hold up the load. The error goes along with it in place of the
        // response, so exactly one copy of the expected key must be there.
        const char* key = bids ? "amazon_ad_response" : "amazon_ad_error";
        for (sdk::IFullScreenAd* unit :
             {&hub->Max().Interstitial(ads->interstitialAdUnitId), &hub->Max().Rewarded(ads->rewardedAdUnitId)}) {
            const auto& extras = dynamic_cast<sdk::LocalFullScreenAd&>(*unit).LocalExtras();
            EXPECT_EQ(extras.count(key), 1u);
        }
        ads->SetAdDuration(0.0f);
        ASSERT_TRUE(InterstitialShows());
        Frames(5);
        EXPECT_TRUE(ads->IsInterstitialAdReady()) << "reloaded after the close";
        EXPECT_EQ(hub->LocalHeaderBiddingService().RequestCount(), 3) << "without a new bid";
        EndRun();
    }
}

TEST_F(AdsManagerTest, TheMenuBannerRefreshesEveryRefreshTimeAndKeepsOneViewOnScreen) {
    for (const float refresh : {15.0f, 30.0f}) {
        SCOPED_TRACE(refresh);
        sdk::DeploymentSettings s = FastSettings();
        s.ads.loadDelay = 2.0f; // a refresh can overlap a load
        Start(s);
        // The first menu banner needs the load delay of 2 s, so it is on screen before the refresh
        // time is changed.
        Seconds(3.0f);
        ASSERT_TRUE(ads->SetBannerRefreshTime(refresh));
        bridge->ShowMaxBannerAd(); // a level opens
        Seconds(1.0f);
        bridge->ShowAdmobBannerAd(); // and closes: the menu banner's refresh starts with the next load
        Frames(1);
        std::vector<double> swaps;
        // The loop compares just the address to notice a swap. The old view may be destroyed by
        // then, so it must not be read through this pointer.
        const sdk::IBannerAd* shown = ads->currentBannerView.get();
        int mostViews = 0;
        // In 95 s at least three swaps happen even at the longer period of 32 s, which leaves two
        // intervals to measure.
        for (int i = 0; i < 60 * 95; ++i) {
            Frames(1);
            mostViews = std::max(mostViews, Stage().BannerViewCount());
            const auto visible = Stage().VisibleBanners();
            // This holds in each frame of the loop: a swap may neither leave a gap without a
            // banner nor show two at once.
            ASSERT_EQ(visible.size(), 1u);
            ASSERT_EQ(visible[0].network, "local-admob");
            if (ads->currentBannerView.get() != shown) {
                swaps.push_back(GameTime());
                shown = ads->currentBannerView.get();
            }
        }
        ASSERT_GE(swaps.size(), 3u);
        // The wait for the next refresh starts when a load has landed, so the load delay adds to
        // the period: 15 + 2 = 17 s and 30 + 2 = 32 s.
        for (size_t i = 1; i < swaps.size(); ++i) EXPECT_NEAR(swaps[i] - swaps[i - 1], refresh + s.ads.loadDelay, 0.1);
        // the MAX banner, the shown menu view and at most the one loading
        EXPECT_LE(mostViews, 3);
        EndRun();
    }
}

TEST_F(AdsManagerTest, AFailedMenuBannerIsRetriedAfterTheRefreshTimeWithoutPilingUpViews) {
    sdk::DeploymentSettings s = FastSettings();
    s.ads.noFill = {"local-admob/BANNER"};
    Start(s);
    // This is long enough for several retries, so views left over from failed loads would show up
    // in the count below.
    Seconds(60.0f);
    EXPECT_EQ(ads->currentBannerView, nullptr);
    EXPECT_LE(Stage().BannerViewCount(), 2) << "the MAX banner and at most one loading view";
    Stage().SetFill("local-admob", AdFormat::Banner, true);
    // The fill comes back at an unknown point of the retry cycle, so the wait has to cover one
    // whole refresh time.
    Seconds(16.0f);
    EXPECT_NE(ads->currentBannerView, nullptr) << "the next retry fills";
}

TEST_F(AdsManagerTest, MenuBannerAsksForACollapsibleViewOnlyWhenSet) {
    for (const bool collapsible : {false, true}) {
        SCOPED_TRACE(collapsible);
        sdk::DeploymentSettings s = FastSettings();
        s.admob.useCollapsibleBanner = collapsible;
        Start(s);
        auto* view = dynamic_cast<sdk::LocalBannerAd*>(ads->currentBannerView.get());
        ASSERT_NE(view, nullptr);
        const auto& extras = view->Extras();
        // When the setting is off the key must be missing altogether, not present with an empty
        // value.
        EXPECT_EQ(extras.count("collapsible"), collapsible ? 1u : 0u);
        if (collapsible) {
            EXPECT_EQ(extras.at("collapsible"), "bottom");
        }
        EndRun();
    }
}

class AppOpenTest : public AdsManagerTest {
protected:
    // This hides the base's Start, so the tests here share one set of settings. With a background
    // time of 0 any switch away counts as a return, and a rewarded ad of 40 s outlasts the pacing
    // gap of 30 s.
    void Start() {
        sdk::DeploymentSettings s = FastSettings();
        s.ads.appOpenAfterBackgroundSeconds = 0.0f;
        s.ads.appOpenSeconds = 1.0f;
        s.ads.rewardedSeconds = 40.0f;
        AdsManagerTest::Start(s);
    }
    /// The player switches away and back; true when the app-open ad came up.
    bool ReturnShowsAppOpen() {
        scene->appState.Raise(engine::AppState::Background);
        Frames(1);
        scene->appState.Raise(engine::AppState::Foreground);
        Frames(2);
        const auto o = Overlay();
        // The format is checked as well, because a rewarded ad or an interstitial may be what
        // covers the screen.
        const bool shown = o && o->format == AdFormat::AppOpen;
        PassAd();
        return shown;
    }
};

TEST_F(AppOpenTest, ShowsOnAReturnOnlyAfterThePacingGap) {
    Start();
    EXPECT_FALSE(ReturnShowsAppOpen()) << "within the first 30 s";
    Seconds(31.0f);
    EXPECT_TRUE(ReturnShowsAppOpen());
    Seconds(1.0f); // the next one loads
    EXPECT_TRUE(ReturnShowsAppOpen()) << "an app-open ad does not pace the next";
    bridge->ShowRewardedAd([] {});
    Frames(2);
    // The ad is finished at once instead of running its 40 s, so the 10 s below are the whole time
    // since its close.
    Stage().WatchToEnd();
    Frames(3);
    Seconds(10.0f);
    EXPECT_FALSE(ReturnShowsAppOpen()) << "10 s after a rewarded ad";
}

TEST_F(AppOpenTest, ALongRewardedAdWithASwitchAroundItBringsNoAppOpenAd) {
    Start();
    Seconds(31.0f);
    int grants = 0;
    bridge->ShowRewardedAd([&] { ++grants; });
    Frames(2);
    ASSERT_TRUE(Stage().IsShowing());
    // the ad's own screen sends the game away and back
    scene->appState.Raise(engine::AppState::Background);
    // The 40 s countdown runs out while the game is away, so reward and return reach the service
    // close together. A gap counted from the request would be over by now, 40.5 s against 30 s,
    // and would let an app-open ad through.
    Seconds(40.5f);
    scene->appState.Raise(engine::AppState::Foreground);
    Frames(3);
    PassAd();
    EXPECT_EQ(grants, 1);
    EXPECT_EQ(Stage().ShownCount(), 1) << "no app-open ad after the reward";
    EXPECT_FALSE(ReturnShowsAppOpen()) << "the pacing counts from the end of the long ad";
}

TEST_F(AppOpenTest, AnAdLoadedMoreThanFourHoursAgoIsReplacedNotShown) {
    Start();
    Seconds(31.0f);
    ASSERT_TRUE(ads->IsAppOpenAdAvailable());
    // Only the stage's clock jumps. The ad grows older than the limit without the scene having to
    // run hours of frames.
    Stage().AdvanceClock(AdsManager::APPOPEN_TIMEOUT + 1.0);
    EXPECT_FALSE(ads->IsAppOpenAdAvailable());
    engine::LogCapture log;
    // A return that finds an expired ad shows nothing and starts a load, which the two log lines
    // confirm. The new ad serves the next return, not this one.
    EXPECT_FALSE(ReturnShowsAppOpen());
    EXPECT_TRUE(log.Contains("AppOpen ad is not ready yet."));
    EXPECT_TRUE(log.Contains("Loading the app open ad."));
    Frames(3);
    EXPECT_TRUE(ads->IsAppOpenAdAvailable()) << "a fresh one was loaded";
    EXPECT_TRUE(ReturnShowsAppOpen());
}

TEST_F(AdsManagerTest, AWindowAwayForLessThanTheBackgroundTimeIsNoReturn) {
    sdk::DeploymentSettings s = FastSettings();
    s.ads.appOpenAfterBackgroundSeconds = 30.0f;
    Start(s);
    Seconds(31.0f);
    for (const auto& [away, shows] : {std::pair{5.0, false}, std::pair{31.0, true}}) {
        SCOPED_TRACE(away);
        scene->appState.Raise(engine::AppState::Background);
        // The time away is read from the stage's clock, as just one frame runs between leaving and
        // coming back. Against the limit of 30 s, 5 s is no return and 31 s is one.
        Stage().AdvanceClock(away);
        Frames(1);
        scene->appState.Raise(engine::AppState::Foreground);
        Frames(2);
        const auto o = Overlay();
        EXPECT_EQ(o && o->format == AdFormat::AppOpen, shows);
        PassAd();
        Frames(3);
    }
}

} // namespace
} // namespace figura::test
