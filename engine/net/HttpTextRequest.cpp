/*
 * Fetches one small web text with libcurl on a thread of its own. Start checks the address and
 * launches Run, which does the whole blocking transfer while the callbacks fill objects on its
 * stack through raw pointers. Run then moves its local outcome into the shared result and sets
 * done. That release store pairs with the acquire load in Done(), so the result needs no lock as
 * long as readers check Done() first. The abort flag goes the other way, from the destructor to
 * the Progress callback.
 */
#include "engine/net/HttpTextRequest.h"

#include "engine/core/Log.h"
#include "engine/net/UrlOpener.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <mutex>
#include <string_view>

namespace figura::engine {

namespace {

struct Sink {
    std::string* body;
    size_t maxBytes;
    bool overflow = false;
};

struct Headers {
    long retryAfterSeconds = -1;
};

// Only the delay-seconds form of Retry-After; a date form is ignored.
size_t Header(char* data, size_t size, size_t count, void* user) {
    // Libcurl passes one header line per call, not null-terminated, so the length must come from
    // size * count.
    auto* headers = static_cast<Headers*>(user);
    const size_t n = size * count;
    std::string_view line(data, n);
    constexpr std::string_view NAME = "retry-after:";
    if (line.size() > NAME.size()) {
        bool match = true;
        for (size_t i = 0; i < NAME.size() && match; ++i)
            match = static_cast<char>(std::tolower(static_cast<unsigned char>(line[i]))) == NAME[i];
        if (match) {
            std::string_view value = line.substr(NAME.size());
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
            while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
                value.remove_suffix(1);
            long seconds = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
            // The whole value must be a number: "120" gives 120, while a date or an overflowing
            // number leaves the field as it was. Longer waits are capped at seven days, 604800
            // seconds.
            if (ec == std::errc() && end == value.data() + value.size() && !value.empty() && seconds >= 0)
                headers->retryAfterSeconds = std::min(seconds, 7L * 24 * 3600);
        }
    }
    return n;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(user)->load(std::memory_order_relaxed) ? 1 : 0; // non-zero aborts
}

size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    // A chunk is taken whole or not at all: with a limit of 65536, 60000 bytes held and 6000
    // arriving, nothing is appended. The flag lets Run tell this from other write errors.
    if (sink->body->size() + n > sink->maxBytes) {
        sink->overflow = true;
        return 0; // aborts the transfer
    }
    sink->body->append(data, n);
    return n;
}

bool IsLoopback(const std::string& host) { return host == "127.0.0.1" || host == "localhost" || host == "[::1]"; }

} // namespace

// Parse lower-cases scheme and host, so the exact comparisons here also match "HTTPS" and
// "LOCALHOST".
bool HttpTextRequest::IsAllowed(const std::string& url, const HttpTextOptions& options, std::string* why) {
    const auto parsed = UrlOpener::Parse(url, why);
    if (!parsed) return false;
    if (parsed->scheme == "https") return true;
    if (parsed->scheme == "http" && options.allowLoopbackHttp && IsLoopback(parsed->host)) return true;
    if (why) *why = parsed->scheme == "http" ? "plain http only to a local test server" : "scheme not allowed";
    return false;
}

std::unique_ptr<HttpTextRequest> HttpTextRequest::Start(const std::string& url, const HttpTextOptions& options) {
    std::string why;
    if (!IsAllowed(url, options, &why)) {
        Log::Warn("refused to fetch a web address ({} characters): {}", url.size(), why);
        return nullptr;
    }
    static std::once_flag curlInit;
    std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<HttpTextRequest> r(new HttpTextRequest());
    // The thread gets its own copies of url and options, so the caller's may go away while Run
    // works.
    r->worker = std::thread(&HttpTextRequest::Run, r.get(), url, options);
    return r;
}

HttpTextRequest::~HttpTextRequest() {
    // Set before joining, otherwise join could wait for the full transfer timeout.
    abort.store(true, std::memory_order_relaxed);
    if (worker.joinable()) worker.join();
}

HttpTextResult HttpTextRequest::TakeResult() {
    // Until done is set the worker may still write result, so it is not touched.
    if (!Done()) return HttpTextResult{false, 0, {}, "not finished"};
    if (worker.joinable()) worker.join();
    return std::move(result);
}

void HttpTextRequest::Run(std::string url, HttpTextOptions options) {
    HttpTextResult out;
    CURL* curl = curl_easy_init();
    if (!curl) {
        out.error = "curl_easy_init failed";
    } else {
        Sink sink{&out.body, options.maxBytes};
        Headers headers;
        // Libcurl can leave this empty on failure; the error text then comes from
        // curl_easy_strerror.
        char errorText[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        // A redirect must lead to https, even when the first address was loopback http.
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, options.maxRedirects);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, options.totalTimeoutSeconds);
        // Keeps libcurl from using signals for timeouts, which does not suit a worker thread.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Write);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Header);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &headers);
        // Progress is called only when this is 0; otherwise abort would go unseen.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &abort);
        // an announced length over the cap is refused before any of the body arrives
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
        const CURLcode rc = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &out.status);
        curl_easy_cleanup(curl);
        out.retryAfterSeconds = headers.retryAfterSeconds;
        // The size limit is tested first, because curl's own text for a stopped write would hide
        // the reason.
        if (sink.overflow || rc == CURLE_FILESIZE_EXCEEDED) out.error = "answer larger than the limit";
        else if (rc != CURLE_OK) out.error = errorText[0] ? errorText : curl_easy_strerror(rc);
        else if (out.status != 200) out.error = "status " + std::to_string(out.status);
        else out.ok = true;
        // An error page or partial text is never handed out as a body.
        if (!out.ok) out.body.clear();
    }
    result = std::move(out);
    done.store(true, std::memory_order_release);
}

} // namespace figura::engine
