/*
 * Runs the cross promotion of the real game against a local PromoServer. Each test gets its own
 * server and a settings file that points at it, launches the game one or more times, and steps
 * frames until the downloads settle. Tests about cached videos launch twice on one save folder:
 * the first run stores records and files, the second shows what the menu does with them. The
 * server's hit counts tell a download from a cache read.
 */
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Texture.h"
#include "engine/ui/Text.h"
#include "game/services/CrossAdsManager.h"
#include "support/GameFixture.h"
#include "tools/promo/PromoServer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace figura {
namespace {

using test::GameFixture;

class CrossAdsGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The server has to be up first, because its base address is written into the settings
        // file below.
        ASSERT_TRUE(server.Start());
        settingsDir = test::FreshFolder("cross-ads-settings");
        settings = settingsDir / "settings.json";
        std::ofstream(settings) << R"({"version": 1, "remoteConfig": {"url": ")" << server.BaseUrl()
                                << R"(/config"}, "crossPromotion": {"allowLoopbackHttp": true}})";
    }

    // With no argument the game starts on an empty save folder; passing the folder of an earlier
    // launch makes this one a restart of the same player.
    std::unique_ptr<GameFixture> Launch(const std::filesystem::path& saveDir = {}) {
        GameFixture::Options o;
        o.settingsFile = settings;
        o.saveDir = saveDir.empty() ? test::FreshFolder("cross-ads-save") : saveDir; // kept for a restart
        return std::make_unique<GameFixture>(o);
    }
    static CrossAdsManager& Manager(GameFixture& f) {
        CrossAdsManager* m = CrossAdsManager::Instance(f.Scene());
        EXPECT_NE(m, nullptr);
        return *m;
    }
    // Frames until the list was applied and every download has come back (bounded).
    static void SettleDownloads(GameFixture& f) {
        f.Frames(1); // the scene wakes in its first frame
        CrossAdsManager& m = Manager(f);
        // An empty pending count alone proves nothing, since it also holds before the list
        // arrives, so the list must be filled and the main-thread queue drained too. The sleep
        // gives the downloads real time, at least 3 s over all 3000 passes.
        for (int i = 0; i < 3000; ++i) {
            f.Frames(1);
            if (!m.listCrossAdsInfo.empty() && m.PendingDownloads() == 0 && m.ExecuteOnMainThread.IsEmpty()) break;
            usleep(1000);
        }
        f.Frames(1);
    }
    // A first launch that applies the list and downloads; returns its save folder for the next launch.
    std::filesystem::path LaunchOnceAndDownload() {
        auto first = Launch();
        SettleDownloads(*first);
        // Copied while the game is alive; the game itself is destroyed on return, which leaves the
        // folder free for the next launch.
        const auto save = first->SaveDir();
        // Writes the preferences out so that the next launch finds the stored records.
        first->App().Prefs().Flush();
        return save;
    }
    // Copies the pixels, so a picture taken earlier stays unchanged while the video plays on.
    // Without a texture the result is empty.
    static std::vector<uint8_t> VideoPixels(CrossAdsManager& m) {
        const auto& t = m.videoPlayer.GetTexture();
        return t ? std::vector<uint8_t>(t->Pixels().begin(), t->Pixels().end()) : std::vector<uint8_t>{};
    }

    tools::PromoServer server{std::filesystem::path(FIGURA_DATA_DIR) / "Promo"};
    std::filesystem::path settingsDir;
    std::filesystem::path settings;
};

TEST_F(CrossAdsGameTest, ListDownloadsOnceAndTheMenuPlaysTheVideo) {
    auto first = Launch();
    SettleDownloads(*first);
    const auto save = first->SaveDir();
    CrossAdsManager& m = Manager(*first);
    ASSERT_EQ(m.CrossAdsTotal(), 3);
    for (int i = 0; i < 3; ++i) {
        const auto info = m.LoadCrossAdsInfo(i);
        ASSERT_TRUE(info) << i;
        EXPECT_EQ(info->id, server.Clips()[static_cast<size_t>(i)].id);
    }
    std::vector<std::string> files;
    // Partial files are collected as well, so a leftover .part would break the comparison. Sorting
    // is needed because directory order is unspecified.
    for (const auto& e : std::filesystem::directory_iterator(save))
        if (e.path().extension() == ".mp4" || e.path().extension() == ".part") files.push_back(e.path().filename());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"cache3.mp4", "cache5.mp4", "cache7.mp4"}));
    first->App().Prefs().Flush();
    // The first game must be gone before another one opens the same save folder.
    first.reset();

    // the second launch opens the main menu, which shows the panel half a second later
    auto second = Launch(save);
    SettleDownloads(*second);
    second->Seconds(1.2f);
    CrossAdsManager& m2 = Manager(*second);
    ASSERT_TRUE(m2.input);
    ASSERT_TRUE(m2.textGameName.Get());
    EXPECT_EQ(m2.textGameName.Get()->GetText(), m2.input->gameName);
    EXPECT_TRUE(m2.videoPlayer.IsPlaying());
    // Ten frames later the picture must differ, which shows that decoding advances and not merely
    // that the player reports playing.
    const auto before = VideoPixels(m2);
    second->Frames(10);
    EXPECT_NE(VideoPixels(m2), before);
    EXPECT_GT(m2.videoPlayer.FramesShown(), 10);
    // One hit per clip over both launches: the second run played from the cache.
    for (const auto& c : server.Clips()) EXPECT_EQ(server.Hits("/clips/" + c.file), 1) << c.file;
}

TEST_F(CrossAdsGameTest, CachedFileThatDoesNotPlayIsDeletedAndFetchedAgain) {
    const auto save = LaunchOnceAndDownload();
    // The file still exists and has 5000 bytes, so a check for presence or for an empty file would
    // accept it; only trying it as a video shows the damage.
    std::ofstream(save / "cache5.mp4", std::ios::trunc) << std::string(5000, 'g');

    auto second = Launch(save);
    SettleDownloads(*second);
    // One request from the first launch and one repair in the second. The intact promo3 stays at
    // one, so only the broken file is fetched again.
    EXPECT_EQ(server.Hits("/clips/promo5.mp4"), 2);
    EXPECT_EQ(server.Hits("/clips/promo3.mp4"), 1);
    std::string why;
    EXPECT_TRUE(engine::VideoDecoder::Probe(save / "cache5.mp4", {}, &why)) << why;
}

TEST_F(CrossAdsGameTest, TruncatedDownloadsStoreNothing) {
    server.SetConfig(server.AdInhouse("truncated"));
    auto f = Launch();
    SettleDownloads(*f);
    CrossAdsManager& m = Manager(*f);
    // The list itself arrived, but a record can be loaded only when its video did, so none of the
    // three may exist.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(m.LoadCrossAdsInfo(i)) << i;
    for (const auto& e : std::filesystem::directory_iterator(f->SaveDir()))
        EXPECT_NE(e.path().extension(), ".mp4") << e.path();
}

TEST_F(CrossAdsGameTest, PlayPressedBeforeThePanelShowsLeavesItHidden) {
    const auto save = LaunchOnceAndDownload();

    auto second = Launch(save);
    // Late enough for the panel's delay to be running and early enough that it has not ended,
    // which the pending check confirms before Play is tapped.
    second->Seconds(0.6f);
    CrossAdsManager& m = Manager(*second);
    EXPECT_TRUE(m.IsShowPending());
    second->TapObject("Main/Canvas/MainMenu/BtnPlay");
    // Runs well past the moment the panel would have appeared, so a show that was merely postponed
    // would be noticed.
    second->Seconds(1.4f);
    EXPECT_FALSE(m.IsShowPending());
    EXPECT_FALSE(m.videoPlayer.IsPlaying());
    ASSERT_TRUE(m.viewFrame.Get());
    // The panel is hidden by scale, so a zero x scale is what hidden means here.
    EXPECT_EQ(m.viewFrame.Get()->transform.LocalScale().x, 0.0f);
}

TEST_F(CrossAdsGameTest, TapWithNothingShownOpensNothing) {
    server.SetConfig("");
    auto f = Launch();
    f->Seconds(1.0f);
    CrossAdsManager& m = Manager(*f);
    EXPECT_FALSE(m.input);
    m.LoadLinkGame(); // the panel's tap before any video was shown
    EXPECT_FALSE(m.input);
}

TEST_F(CrossAdsGameTest, DamagedRecordCountIsHeldToTheRecordCap) {
    auto f = Launch();
    f->Frames(1);
    // Writes the largest 32-bit count straight into the preferences, as a damaged save might hold.
    // CrossAdsTotal must answer 20, so a loop up to that total stays short.
    f->App().Prefs().SetInt(CrossAdsManager::CROSS_ADS_TOTAL, 2147483647);
    CrossAdsManager& m = Manager(*f);
    EXPECT_EQ(m.CrossAdsTotal(), 20);
    m.ShowCrossAds(f->Scene().FindPath("Main/Canvas/MainMenu/CrossAdsHolder"), 0.5f); // returns at once: no records
    EXPECT_FALSE(m.IsShowPending());
}

} // namespace
} // namespace figura
