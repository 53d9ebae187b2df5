/*
 * Serves a fixed list of clips over HTTP, along with answers that misbehave on purpose to test a
 * client's downloads. The constructor loads the list, Start registers the routes and runs the
 * listener on its own thread, and Stop ends that thread. Handlers run on the server's threads, so
 * the hit counts and the replaced configuration share one mutex. The clip list and the port are
 * settled before listening starts, so handlers read both without the lock.
 */
#include "tools/promo/PromoServer.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace figura::tools {

PromoServer::PromoServer(std::filesystem::path promoDir) : dir(std::move(promoDir)) {
    std::ifstream in(dir / "Promo.json");
    // Parsing with exceptions off turns a missing or malformed file into a discarded value, so
    // both end in the message below and an empty clip list.
    const auto j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.contains("clips")) {
        std::fprintf(stderr, "promotion server: no clip list in %s\n", (dir / "Promo.json").c_str());
        return;
    }
    for (const auto& c : j["clips"])
        clips.push_back({c.value("id", 0), c.value("file", ""), c.value("name", ""), c.value("store", "")});
}

PromoServer::~PromoServer() { Stop(); }

bool PromoServer::Start(int wanted) {
    server = std::make_unique<httplib::Server>();
    httplib::Server& s = *server;
    s.Get("/config", [this](const httplib::Request& req, httplib::Response& res) {
        // Count takes the same non-recursive mutex, so it has to finish before the lock below is
        // taken.
        Count(req.path);
        std::lock_guard lock(mutex);
        const std::string value = configSet ? config : AdInhouse();
        res.set_content(nlohmann::json{{"ad_inhouse", value}}.dump(), "application/json");
    });
    s.Get(R"(/(clips|slow|truncated)/([A-Za-z0-9_.]+))", [this](const httplib::Request& req, httplib::Response& res) {
        Count(req.path);
        const Clip* clip = FindClip(req.matches[2]);
        if (!clip) {
            res.status = 404;
            return;
        }
        // The content providers below run after this handler has returned, so they share ownership
        // of the bytes through the captured pointer.
        auto body = std::make_shared<std::string>(ReadClip(*clip));
        const std::string route = req.matches[1];
        if (route == "clips") {
            res.set_content(*body, "video/mp4");
        } else if (route == "slow") {
            res.set_content_provider(body->size(), "video/mp4", [body](size_t offset, size_t, httplib::DataSink& sink) {
                // At most 256 bytes go out after each 100 ms pause, so a 1024-byte clip needs four
                // calls and about 0.4 seconds.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                sink.write(body->data() + offset, std::min<size_t>(256, body->size() - offset));
                return true;
            });
        } else {
            res.set_content_provider(body->size(), "video/mp4", [body](size_t offset, size_t, httplib::DataSink& sink) {
                // With 1000 bytes announced, the first call sends 500; the next arrives at offset
                // 500 and returns false, which aborts the response.
                if (offset >= body->size() / 2) return false; // drops the connection mid-way
                sink.write(body->data() + offset, body->size() / 2 - offset);
                return true;
            });
        }
    });
    s.Get("/big", [this](const httplib::Request& req, httplib::Response& res) {
        Count(req.path);
        res.set_content_provider(size_t{1} << 31, "video/mp4", [](size_t, size_t, httplib::DataSink& sink) {
            static const std::string block = std::string(4, '\0') + "ftypisom" + std::string(4084, 'x');
            sink.write(block.data(), block.size());
            return true;
        });
    });
    s.Get("/endless", [this](const httplib::Request& req, httplib::Response& res) {
        Count(req.path);
        res.set_chunked_content_provider("video/mp4", [](size_t, httplib::DataSink& sink) {
            static const std::string block = std::string(4, '\0') + "ftypisom" + std::string(65524, 'x');
            return sink.write(block.data(), block.size());
        });
    });
    s.Get("/badsig", [this](const httplib::Request& req, httplib::Response& res) {
        Count(req.path);
        res.set_content(std::string(4096, 'z'), "video/mp4");
    });
    s.Get(R"(/redirect/([A-Za-z0-9_.]+))", [this](const httplib::Request& req, httplib::Response& res) {
        Count(req.path);
        res.set_redirect(BaseUrl() + "/clips/" + std::string(req.matches[1]));
    });
    s.Get(R"(/loop/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
        Count(req.path);
        res.set_redirect(BaseUrl() + "/loop/" + std::to_string(std::stoi(req.matches[1]) + 1));
    });
    s.set_keep_alive_max_count(1);
    if (wanted == 0) {
        port = s.bind_to_any_port("127.0.0.1");
        if (port <= 0) return false;
    } else {
        if (!s.bind_to_port("127.0.0.1", wanted)) return false;
        port = wanted;
    }
    // The wait that follows matters because stop() has no effect on a server that is not running
    // yet, so a Stop right after Start could hang in its join.
    thread = std::thread([this] { server->listen_after_bind(); });
    while (!server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void PromoServer::Stop() {
    if (server) server->stop();
    // The listener thread uses the server object, so it must be joined before the reset. A second
    // call finds no server and no joinable thread and does nothing.
    if (thread.joinable()) thread.join();
    server.reset();
}

std::string PromoServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port); }

// Takes no lock, which lets the /config handler call it while holding the mutex.
std::string PromoServer::AdInhouse(const std::string& route) const {
    std::string out;
    for (const Clip& c : clips) {
        if (!out.empty()) out += ';';
        out += std::to_string(c.id) + "-" + BaseUrl() + "/" + route + "/" + c.file + "-" + c.store + "-" + c.name;
    }
    return out;
}

int PromoServer::Hits(const std::string& path) const {
    std::lock_guard lock(mutex);
    const auto it = hits.find(path);
    return it == hits.end() ? 0 : it->second;
}

void PromoServer::SetConfig(std::string adInhouse) {
    std::lock_guard lock(mutex);
    config = std::move(adInhouse);
    // The flag, not the text, marks a replacement, so an empty string makes /config answer an
    // empty list instead of the clip list.
    configSet = true;
}

void PromoServer::Count(const std::string& path) {
    std::lock_guard lock(mutex);
    ++hits[path];
}

const PromoServer::Clip* PromoServer::FindClip(const std::string& file) const {
    for (const Clip& c : clips)
        if (c.file == file) return &c;
    return nullptr;
}

std::string PromoServer::ReadClip(const Clip& clip) const {
    std::ifstream in(dir / clip.file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace figura::tools
