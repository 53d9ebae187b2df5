/*
 * Exercises the downloader against a local PromoServer whose paths each answer in a particular
 * way: complete, redirected, truncated, oversized, slow or wrong. The rule behind most tests is
 * that the target name appears only after a complete, accepted answer, and that neither it nor its
 * .part file remains after a failure. Fetch is tested as a direct call; the last test covers
 * Start, which works in the background and reports through a MainThreadQueue.
 */
#include "engine/net/FileDownload.h"

#include "tools/promo/PromoServer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace figura {
namespace {

using engine::DownloadOptions;
using engine::FileDownloader;

class FileDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start());
        // Test name and process id together give each test its own folder, even when several
        // processes run at once.
        dir = std::filesystem::temp_directory_path() /
              ("figura-download-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        options.allowLoopbackHttp = true;
        options.totalTimeoutSeconds = 5;
        // An MP4 file normally opens with a four-byte box size followed by the letters ftyp, hence
        // the offset of 4. The length is tested first so that a short answer is never read past
        // its end.
        options.checkHead = [](std::span<const uint8_t> h) {
            return h.size() >= 8 && std::memcmp(h.data() + 4, "ftyp", 4) == 0;
        };
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    engine::DownloadResult Get(const std::string& path) {
        return FileDownloader::Fetch(server.BaseUrl() + path, dir / "cache3.mp4", options);
    }
    [[nodiscard]] bool Exists(const char* name) const { return std::filesystem::exists(dir / name); }

    tools::PromoServer server{std::filesystem::path(FIGURA_DATA_DIR) / "Promo"};
    std::filesystem::path dir;
    DownloadOptions options;
};

TEST_F(FileDownloadTest, CompleteAnswerLandsUnderTheTargetNameOnly) {
    const auto r = Get("/redirect/promo3.mp4");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.redirects, 1);
    EXPECT_EQ(std::filesystem::file_size(dir / "cache3.mp4"),
              std::filesystem::file_size(std::filesystem::path(FIGURA_DATA_DIR) / "Promo" / "promo3.mp4"));
    EXPECT_FALSE(Exists("cache3.mp4.part"));
}

TEST_F(FileDownloadTest, FailedAnswersLeaveNoFile) {
    struct Case {
        const char* path;
        const char* error;
    };
    // A cap of 1 MiB, which the two oversized answers have to run into.
    options.maxBytes = 1 << 20;
    // The empty text for the truncated case matches any message, because find returns 0 for it;
    // there only the failure and the missing files count.
    const Case cases[] = {
        {"/truncated/promo3.mp4", ""}, {"/big", "larger than the size cap"}, {"/endless", "cut off at the size cap"},
        {"/badsig", "signature"},      {"/nothing", "status 404"},           {"/loop/0", "more than 3 redirects"},
    };
    for (const Case& c : cases) {
        const auto r = Get(c.path);
        EXPECT_FALSE(r.ok) << c.path;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.path << ": " << r.error;
        EXPECT_FALSE(Exists("cache3.mp4")) << c.path;
        EXPECT_FALSE(Exists("cache3.mp4.part")) << c.path;
    }
    EXPECT_LE(server.Hits("/endless"), 1);
    // Paths 0, 1 and 2 use up the three redirects allowed, so /loop/3 is still requested. Its
    // answer would be the fourth, so /loop/4 never is.
    EXPECT_EQ(server.Hits("/loop/3"), 1);
    EXPECT_EQ(server.Hits("/loop/4"), 0);
}

TEST_F(FileDownloadTest, SlowAnswerPastTheTimeLimitIsDropped) {
    options.totalTimeoutSeconds = 1;
    const auto r = Get("/slow/promo3.mp4");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(Exists("cache3.mp4"));
    EXPECT_FALSE(Exists("cache3.mp4.part"));
}

TEST_F(FileDownloadTest, RefusedAddressesAreNeverRequested) {
    for (const char* url : {"file:///etc/passwd", "http://10.0.0.1/a.mp4", "ftp://127.0.0.1/a", "javascript:x"}) {
        const auto r = FileDownloader::Fetch(url, dir / "cache3.mp4", options);
        EXPECT_FALSE(r.ok) << url;
        EXPECT_NE(r.error.find("refused"), std::string::npos) << url;
    }
    options.allowLoopbackHttp = false;
    EXPECT_FALSE(Get("/clips/promo3.mp4").ok);
}

TEST_F(FileDownloadTest, WorkersHandResultsToTheQueue) {
    engine::MainThreadQueue queue;
    // Success adds 1 and failure 100, so only three successes give exactly 3. Both this and the
    // queue are declared outside the inner scope because they must outlive the downloader.
    int done = 0;
    {
        FileDownloader downloader(queue, 2);
        for (const char* f : {"promo3.mp4", "promo5.mp4", "promo7.mp4"})
            downloader.Start(server.BaseUrl() + "/clips/" + f, dir / f, options,
                             [&done](const engine::DownloadResult& r) { done += r.ok ? 1 : 100; });
        while (downloader.Pending() > 0) usleep(1000);
        // A plain int is enough because the callbacks run inside Drain on this thread, not on the
        // workers.
        EXPECT_EQ(done, 0); // nothing runs before the owner drains
        queue.Drain();
    }
    EXPECT_EQ(done, 3);
}

} // namespace
} // namespace figura
