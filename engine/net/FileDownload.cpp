/*
 * Downloads files with libcurl on a small pool of worker threads. Start queues a job, Work takes
 * it and calls Fetch, and the outcome is posted to the completions queue as a callback. Fetch
 * writes the body to a .part file beside the target and renames it only after the status, size,
 * head and sync checks pass, so a download that fails one of them leaves an existing target
 * untouched. A mutex guards the job list and the running count, while stopping doubles as the
 * cancel flag of running transfers.
 */
#include "engine/net/FileDownload.h"

#include "engine/net/UrlOpener.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <utility>

namespace figura::engine {

namespace file_download {

std::once_flag curlStarted;

// A file descriptor closed on every path.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    // Gives up the descriptor before closing, so the destructor cannot close it again, and reports
    // a close error that the destructor would drop. True when nothing was open.
    bool Close() {
        const int f = std::exchange(fd, -1);
        return f < 0 || ::close(f) == 0;
    }
};

// State of one hop, shared by the curl callbacks and Fetch. Each redirect gets a new one, so the
// status is checked again and the counters restart.
struct FileSink {
    int fd = -1;
    CURL* curl = nullptr;
    const DownloadOptions* options = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    bool checkedStatus = false;
    bool keep = false; ///< the answer is the one to store (status 200)
    uint64_t bytes = 0;
    std::array<uint8_t, 16> head{};
    size_t headSize = 0;
    std::string error;
};

size_t WriteToFile(char* data, size_t size, size_t count, void* user) {
    auto& sink = *static_cast<FileSink*>(user);
    const size_t n = size * count;
    if (!sink.checkedStatus) {
        sink.checkedStatus = true;
        long status = 0;
        curl_easy_getinfo(sink.curl, CURLINFO_RESPONSE_CODE, &status);
        sink.keep = status == 200;
        if (sink.keep) {
            // Stays -1 when the server announces no length; then the running count below enforces
            // the cap.
            curl_off_t length = -1;
            curl_easy_getinfo(sink.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            if (length > 0 && static_cast<uint64_t>(length) > sink.options->maxBytes) {
                sink.error = "answer larger than the size cap";
                return CURL_WRITEFUNC_ERROR;
            }
        }
    }
    if (!sink.keep) return n; // the body of a redirect or an error page is not kept
    // With maxBytes 100 and 60 bytes stored, a block of 50 would make 110 and is refused whole; a
    // total of exactly 100 passes.
    if (sink.bytes + n > sink.options->maxBytes) {
        sink.error = "cut off at the size cap";
        return CURL_WRITEFUNC_ERROR;
    }
    // Collects the first 16 bytes across blocks: blocks of 10 and 20 bytes give 10, then min(20,
    // 6) = 6, and later ones 0.
    const size_t take = std::min(n, sink.head.size() - sink.headSize);
    std::memcpy(sink.head.data() + sink.headSize, data, take);
    sink.headSize += take;
    size_t done = 0;
    while (done < n) {
        // write may take fewer bytes than asked, so the rest is offered again.
        const ssize_t w = ::write(sink.fd, data + done, n - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            sink.error = std::string("cannot write the file: ") + std::strerror(errno);
            return CURL_WRITEFUNC_ERROR;
        }
        done += static_cast<size_t>(w);
    }
    sink.bytes += n;
    return n;
}

// A non-zero return makes curl stop with CURLE_ABORTED_BY_CALLBACK, which Fetch reports as
// cancelled. Without a flag the transfer runs on.
int TransferProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto& sink = *static_cast<FileSink*>(user);
    return sink.cancel && sink.cancel->load() ? 1 : 0;
}

// A rename is sure to survive a crash only once its folder is synced too. A failure here is not
// reported, as the file is already in place.
void SyncFolder(const std::filesystem::path& folder) {
    Fd dir{::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd >= 0) ::fsync(dir.fd);
}

} // namespace file_download

bool FileDownloader::IsAllowed(const std::string& url, const DownloadOptions& options, std::string* why) {
    const auto parsed = UrlOpener::Parse(url, why);
    if (!parsed) return false;
    // Only https may be listed; plain http is never allowed beyond the loopback switch.
    if (parsed->scheme == "https" && std::find(options.allowedSchemes.begin(), options.allowedSchemes.end(), "https") !=
                                         options.allowedSchemes.end())
        return true;
    if (parsed->scheme == "http" && options.allowLoopbackHttp && parsed->host == "127.0.0.1") return true;
    if (why) *why = "scheme not allowed";
    return false;
}

DownloadResult FileDownloader::Fetch(const std::string& firstUrl, const std::filesystem::path& target,
                                     const DownloadOptions& options, const std::atomic<bool>* cancel) {
    // Global set-up must come before the first handle, and several workers may arrive here
    // together.
    std::call_once(file_download::curlStarted, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    DownloadResult result;
    std::filesystem::path part = target;
    part += ".part";
    // Each failure return goes through here and removes the part file; result keeps the status,
    // byte count and redirects gathered so far.
    auto fail = [&](std::string why) {
        std::error_code ec;
        std::filesystem::remove(part, ec);
        result.ok = false;
        result.error = std::move(why);
        return result;
    };

    std::string url = firstUrl;
    std::string why;
    if (!IsAllowed(url, options, &why)) return fail("address refused: " + why);

    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return fail("no transfer handle");

    while (true) {
        // Redirects are followed here, not by the library, so each hop passes the same address check.
        file_download::Fd file{::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644)};
        if (file.fd < 0) return fail(std::string("cannot create the part file: ") + std::strerror(errno));
        file_download::FileSink sink;
        sink.fd = file.fd;
        sink.curl = curl.get();
        sink.options = &options;
        sink.cancel = cancel;
        char errorText[CURL_ERROR_SIZE] = {};
        CURL* c = curl.get();
        // Drops the options of the previous hop, including pointers to a sink that no longer
        // exists, but keeps open connections for reuse.
        curl_easy_reset(c);
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, options.allowLoopbackHttp ? "http,https" : "https");
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
        curl_easy_setopt(c, CURLOPT_TIMEOUT, options.totalTimeoutSeconds);
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &file_download::WriteToFile);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &file_download::TransferProgress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &sink);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
        const CURLcode rc = curl_easy_perform(c);
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
        result.bytes = sink.bytes;
        if (rc != CURLE_OK) {
            // The callback's own message comes first, because curl itself would report only a
            // generic write error.
            if (!sink.error.empty()) return fail(sink.error);
            if (rc == CURLE_FILESIZE_EXCEEDED) return fail("answer larger than the size cap");
            if (rc == CURLE_ABORTED_BY_CALLBACK) return fail("cancelled");
            return fail(errorText[0] ? errorText : curl_easy_strerror(rc));
        }
        if (result.status >= 300 && result.status < 400) {
            char* next = nullptr;
            curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &next);
            if (!next) return fail("redirect without a location");
            // With maxRedirects 2, two redirects are followed and the third fails; 0 refuses the
            // first.
            if (result.redirects >= options.maxRedirects)
                return fail("more than " + std::to_string(options.maxRedirects) + " redirects");
            // Copied into url before the next reset, since curl owns the string.
            url = next;
            if (!IsAllowed(url, options, &why)) return fail("redirect refused: " + why);
            ++result.redirects;
            continue;
        }
        // Other success codes, such as 204 or 206, fail as well, since WriteToFile stores nothing
        // for them.
        if (result.status != 200) return fail("status " + std::to_string(result.status));
        if (sink.bytes == 0) return fail("empty answer");
        if (options.checkHead && !options.checkHead(std::span<const uint8_t>(sink.head.data(), sink.headSize)))
            return fail("the file's signature does not match");
        // The data must reach the disk before the rename, or a crash could leave the target name
        // on an incomplete file.
        if (::fsync(file.fd) != 0 || !file.Close()) return fail("cannot sync the part file");
        std::error_code ec;
        std::filesystem::rename(part, target, ec);
        if (ec) return fail("cannot move the part file in place: " + ec.message());
        file_download::SyncFolder(target.parent_path());
        result.ok = true;
        return result;
    }
}

FileDownloader::FileDownloader(MainThreadQueue& completions, int maxParallel) : completions(completions) {
    // A maxParallel of 0 gives one worker, 20 gives eight.
    const int n = std::clamp(maxParallel, 1, 8);
    for (int i = 0; i < n; ++i) workers.emplace_back([this] { Work(); });
}

// Queued jobs are dropped without a callback and running transfers are cancelled through stopping;
// join then waits for each worker to leave Work.
FileDownloader::~FileDownloader() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
        jobs.clear();
    }
    wake.notify_all();
    for (auto& w : workers) w.join();
}

void FileDownloader::Start(std::string url, std::filesystem::path target, DownloadOptions options, Done done) {
    {
        std::lock_guard lock(mutex);
        jobs.push_back({std::move(url), std::move(target), std::move(options), std::move(done)});
    }
    wake.notify_one();
}

int FileDownloader::Pending() const {
    std::lock_guard lock(mutex);
    return static_cast<int>(jobs.size()) + running;
}

void FileDownloader::Work() {
    while (true) {
        Job job;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            if (stopping) return;
            job = std::move(jobs.front());
            jobs.pop_front();
            // Counted under the same lock that removes the job, so Pending never misses one
            // between the two steps.
            ++running;
        }
        // Runs without the lock, so Start, Pending and the other workers are not held up by a
        // transfer.
        DownloadResult result = Fetch(job.url, job.target, job.options, &stopping);
        {
            // Posted before `running` drops, so Pending() == 0 means every completion is queued.
            if (job.done && !stopping) completions.Post([done = std::move(job.done), result] { done(result); });
            std::lock_guard lock(mutex);
            --running;
        }
    }
}

} // namespace figura::engine
