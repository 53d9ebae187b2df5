#pragma once

#include "engine/core/MainThreadQueue.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace figura::engine {

/// Limits of one file download.
struct DownloadOptions {
    uint64_t maxBytes = 30ull * 1024 * 1024; ///< refused by Content-Length, cut off while streaming
    long connectTimeoutSeconds = 10;
    long totalTimeoutSeconds = 120;
    int maxRedirects = 3;
    /// Schemes of the address and of every redirect (lower case).
    std::vector<std::string> allowedSchemes{"https"};
    /// Plain http to 127.0.0.1 only (local servers and tests).
    bool allowLoopbackHttp = false;
    /// Checks the whole finished file's first bytes (up to 16); empty: anything goes.
    std::function<bool(std::span<const uint8_t> head)> checkHead;
};

struct DownloadResult {
    bool ok = false;
    long status = 0;    ///< last HTTP status seen
    uint64_t bytes = 0; ///< bytes received of the final answer
    int redirects = 0;
    std::string error; ///< why it failed; never contains the address
};

/// Downloads files on worker threads, at most `maxParallel` at a time, streaming each answer to
/// "<target>.part" in the target's folder; only a complete answer of status 200 within the limits, whose
/// head passes the check, is synced and renamed over the target. Anything else removes the part file and
/// leaves the target as it was. Completions are posted to the given queue, so they run on the main
/// thread when its owner drains it. Destroying the downloader cancels what runs and waits for the workers.
class FileDownloader {
public:
    using Done = std::function<void(const DownloadResult&)>;

    FileDownloader(MainThreadQueue& completions, int maxParallel);
    ~FileDownloader();
    FileDownloader(const FileDownloader&) = delete;
    FileDownloader& operator=(const FileDownloader&) = delete;

    /// Queues a download; `done` runs on the completions queue (also for a refused address).
    void Start(std::string url, std::filesystem::path target, DownloadOptions options, Done done);
    /// Downloads queued or running.
    [[nodiscard]] int Pending() const;

    /// The address check applied to the first address and to every redirect.
    static bool IsAllowed(const std::string& url, const DownloadOptions& options, std::string* why);
    /// The blocking download itself (one worker's job); also usable on its own.
    static DownloadResult Fetch(const std::string& url, const std::filesystem::path& target,
                                const DownloadOptions& options, const std::atomic<bool>* cancel = nullptr);

private:
    struct Job {
        std::string url;
        std::filesystem::path target;
        DownloadOptions options;
        Done done;
    };
    void Work();

    MainThreadQueue& completions;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    int running = 0;
    std::atomic<bool> stopping{false};
    std::vector<std::thread> workers;
};

} // namespace figura::engine
