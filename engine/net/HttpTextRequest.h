#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

namespace figura::engine {

/// Limits of one small text download.
struct HttpTextOptions {
    size_t maxBytes = 64 * 1024;
    long connectTimeoutSeconds = 5;
    long totalTimeoutSeconds = 10;
    long maxRedirects = 3;
    /// Plain http only to 127.0.0.1, localhost or [::1] (local test servers); https everywhere, verified.
    bool allowLoopbackHttp = true;
};

struct HttpTextResult {
    bool ok = false;
    long status = 0;
    std::string body;
    std::string error; ///< why it failed (no address, no body text)
    /// Seconds from a "Retry-After" header given in seconds (throttling answers); -1 when absent.
    long retryAfterSeconds = -1;
};

/// One GET of a small text document (configuration, lists) on a worker thread; the main thread polls
/// Done() and then takes the result. TLS verification is never switched off; redirects stay on https.
/// Destroying an unfinished request aborts the transfer (the worker stops within about a second).
class HttpTextRequest {
public:
    /// Null, with one log line, when the address is refused.
    static std::unique_ptr<HttpTextRequest> Start(const std::string& url, const HttpTextOptions& options = {});
    ~HttpTextRequest();
    HttpTextRequest(const HttpTextRequest&) = delete;
    HttpTextRequest& operator=(const HttpTextRequest&) = delete;

    [[nodiscard]] bool Done() const { return done.load(std::memory_order_acquire); }
    /// Valid once Done(); moves the result out.
    HttpTextResult TakeResult();

    /// The address check Start applies; `why` gets the reason of a refusal.
    static bool IsAllowed(const std::string& url, const HttpTextOptions& options, std::string* why);

private:
    HttpTextRequest() = default;
    void Run(std::string url, HttpTextOptions options);

    std::thread worker;
    std::atomic<bool> done{false};
    std::atomic<bool> abort{false};
    HttpTextResult result;
};

} // namespace figura::engine
