#pragma once

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace figura::tools {

/// The promotion server for development and tests, on 127.0.0.1 only. It serves the baked clips
/// (Promo/Promo.json and its MP4 files) and a remote configuration document whose "ad_inhouse" lists them:
///   GET /config              {"ad_inhouse": "id-videoUrl-gameUrl-gameName;..."}
///   GET /clips/<file>        a clip (only files the clip list names)
/// and, for tests, answers that go wrong on purpose:
///   /slow/<file>             the clip, a few bytes at a time with pauses
///   /truncated/<file>        announces the whole clip, sends half, then drops the connection
///   /big                     announces more than any cap allows
///   /endless                 streams MP4-looking bytes with no announced length, until the client stops
///   /badsig                  200 with bytes that are no MP4
///   /redirect/<file>         one redirect to /clips/<file>
///   /loop/<n>                redirects to /loop/<n+1>, for ever
class PromoServer {
public:
    struct Clip {
        int id = 0;
        std::string file;
        std::string name;
        std::string store;
    };

    /// Reads `promoDir`/Promo.json; no clips (one line on stderr) when it is missing.
    explicit PromoServer(std::filesystem::path promoDir);
    ~PromoServer();
    PromoServer(const PromoServer&) = delete;
    PromoServer& operator=(const PromoServer&) = delete;

    /// Listens on 127.0.0.1:`port` (0: any free port) on a thread of its own; false when it cannot bind.
    bool Start(int port = 0);
    void Stop();
    [[nodiscard]] int Port() const { return port; }
    [[nodiscard]] std::string BaseUrl() const;
    /// The remote list of every clip, with video addresses on this server under `route` ("clips", "slow", ...).
    [[nodiscard]] std::string AdInhouse(const std::string& route = "clips") const;
    [[nodiscard]] const std::vector<Clip>& Clips() const { return clips; }
    /// Requests seen for a path ("/loop/0", "/clips/promo3.mp4").
    [[nodiscard]] int Hits(const std::string& path) const;
    /// Replaces the document /config answers (tests).
    void SetConfig(std::string adInhouse);

private:
    void Count(const std::string& path);
    [[nodiscard]] const Clip* FindClip(const std::string& file) const;
    [[nodiscard]] std::string ReadClip(const Clip& clip) const;

    std::filesystem::path dir;
    std::vector<Clip> clips;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    mutable std::mutex mutex;
    std::map<std::string, int> hits;
    std::string config;
    bool configSet = false;
};

} // namespace figura::tools
