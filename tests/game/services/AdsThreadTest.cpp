// SDK notifications from other threads: they reach the game only through the ad service's main-thread
// queue. Also built with ThreadSanitizer (tests/tsan), which reports any unguarded hand-over.
#include "engine/core/Scene.h"
#include "game/services/AdsManager.h"
#include "sdk/LocalAdStage.h"
#include "sdk/LocalFullScreenAd.h"
#include "sdk/ServiceHub.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace figura::test {
namespace {

class AdsThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The statics belong to the whole test process, so a service left by an earlier test would
        // otherwise be taken for this scene's.
        AdsManager::ResetStatics();
        sdk::DeploymentSettings s = sdk::DeploymentSettings::Defaults();
        s.ads.loadDelay = 0.0f;
        s.ads.rewardedSeconds = 1.0f;
        // The stage now sends its notifications from a thread of its own, so the ordinary tests
        // below cross threads as well.
        s.ads.callbackThread = true;
        s.ads.appOpenAfterBackgroundSeconds = 0.0f;
        s.ads.appOpenSeconds = 0.5f;
        scene = std::make_unique<engine::Scene>();
        hub = &scene->AddSystem<sdk::ServiceHub>(std::move(s), std::filesystem::path{});
        ads = AdsManager::Instance(*scene);
        Frames(10);
    }
    void TearDown() override {
        scene.reset();
        AdsManager::ResetStatics();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene->Tick(1.0f / 60.0f);
    }
    int Impressions() {
        int n = 0;
        for (const sdk::SentEvent& e : hub->LocalAnalyticsService().SentEvents()) n += e.name == "ad_impression";
        return n;
    }

    std::unique_ptr<engine::Scene> scene;
    sdk::ServiceHub* hub = nullptr;
    AdsManager* ads = nullptr;
};

TEST_F(AdsThreadTest, AWatchedRewardRunsItsActionOnceOnTheMainThread) {
    ASSERT_TRUE(hub->AdStage().IsCallbackThread());
    ASSERT_TRUE(ads->IsRewardedAdReady());
    const std::thread::id main = std::this_thread::get_id();
    int grants = 0;
    bool onMain = false;
    // The action writes plain variables without a lock. That is correct only because it runs on
    // the main thread; run elsewhere, it would be a data race.
    ads->ShowRewardedAd([&] {
        ++grants;
        onMain = std::this_thread::get_id() == main;
    });
    for (int i = 0; i < 60 * 3; ++i) Frames(1);
    EXPECT_EQ(grants, 1);
    EXPECT_TRUE(onMain);
    EXPECT_FALSE(scene->clock.IsPaused());
}

TEST_F(AdsThreadTest, TenThousandNotificationsFromAnotherThreadAllArriveOnTheMainThread) {
    auto& unit = dynamic_cast<sdk::LocalFullScreenAd&>(hub->Max().Rewarded(ads->rewardedAdUnitId));
    // The listener is copied, so the other thread calls its own copy and does not read the unit's
    // while frames run.
    const sdk::FullScreenAdListener listener = unit.Listener();
    ASSERT_TRUE(listener.onRevenuePaid);
    const int before = Impressions();
    constexpr int COUNT = 10000;
    std::atomic<bool> done{false};
    std::thread sdkThread([&] {
        sdk::AdRevenue r;
        r.networkName = "local-max";
        r.adUnitId = ads->rewardedAdUnitId;
        r.format = "REWARDED";
        for (int i = 0; i < COUNT; ++i) listener.onRevenuePaid(r);
        // This is set after the last call has returned, so once the main thread sees it, all the
        // notifications have been handed over.
        done = true;
    });
    // the game keeps running its frames while the notifications pour in
    while (!done) Frames(1);
    sdkThread.join();
    // Some may have arrived after the last frame of the loop emptied the queue. One more frame
    // must bring in the rest, or the exact count below fails.
    Frames(1);
    EXPECT_EQ(Impressions() - before, COUNT);
}

TEST_F(AdsThreadTest, AppOpenAdsAndBannerSwapsKeepGoingUnderNotificationsFromAnotherThread) {
    // The five returns are about 3 s apart, so a pacing gap of 30 s would refuse them.
    ASSERT_TRUE(ads->SetAdDuration(0.0f));
    ASSERT_TRUE(ads->SetBannerRefreshTime(5.0f));
    ads->HideAdmobBannerAd(); // a level opens and closes: the menu banner's refresh starts
    ads->ShowMaxBannerAd();
    Frames(2);
    ads->ShowAdmobBannerAd();
    ads->HideMaxBannerAd();
    const int shownBefore = hub->AdStage().ShownCount();
    for (int i = 0; i < 5; ++i) {
        scene->appState.Raise(engine::AppState::Background);
        Frames(1);
        scene->appState.Raise(engine::AppState::Foreground);
        for (int f = 0; f < 60 * 3; ++f) Frames(1); // shown, closed and the next one loaded
    }
    // One ad for each return means that the ad was shown, closed and replaced by a loaded one
    // within the 3 s of its round.
    EXPECT_EQ(hub->AdStage().ShownCount() - shownBefore, 5);
    EXPECT_NE(ads->currentBannerView, nullptr);
    EXPECT_EQ(hub->AdStage().VisibleBanners().size(), 1u);
}

} // namespace
} // namespace figura::test
