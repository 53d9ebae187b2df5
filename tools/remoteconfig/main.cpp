// figura_remote_config: serves a remote configuration document to the game on this machine only.
//
//   figura_remote_config [--port 8765] [--file values.json] [--mode ok|slow|error|throttle|oversized|malformed]
//
// GET /config answers the way --mode says; /config/<mode> always answers that way, so one server covers
// every case. The document is {"version": 1, "values": {"key": "text", ...}}, read from --file at every
// request (edit it while the game runs), or the game's defaults without a file. With --port 0 a free port
// is taken. The first line on standard output is "listening on http://127.0.0.1:PORT/config".

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

constexpr const char* HOST = "127.0.0.1"; // never another interface: this server has no authentication

constexpr const char* DEFAULT_DOCUMENT =
    R"({"version": 1, "values": {"adduration": "30", "ad_inhouse": "", "banner_refresh_time": "15"}})";

struct Options {
    int port = 8765;
    std::string file;
    std::string mode = "ok";
    double delaySeconds = 3.0;
    int retryAfterSeconds = 60;
    size_t oversizedBytes = 256 * 1024;
};

bool ReadDocument(const Options& o, std::string& out, std::string& why) {
    if (o.file.empty()) {
        out = DEFAULT_DOCUMENT;
        return true;
    }
    std::ifstream in(o.file, std::ios::binary);
    if (!in) {
        why = "cannot read " + o.file;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

void Answer(const Options& o, const std::string& mode, httplib::Response& res) {
    if (mode == "error") {
        res.status = 500;
        res.set_content("configuration server: error on request", "text/plain");
        return;
    }
    if (mode == "throttle") {
        res.status = 429;
        res.set_header("Retry-After", std::to_string(o.retryAfterSeconds));
        res.set_content("configuration server: too many requests", "text/plain");
        return;
    }
    if (mode == "oversized") {
        nlohmann::json doc = {{"version", 1}, {"values", {{"padding", std::string(o.oversizedBytes, 'x')}}}};
        res.set_content(doc.dump(), "application/json");
        return;
    }
    if (mode == "malformed") {
        res.set_content(R"({"version": 1, "values": {"adduration": "0", )", "application/json");
        return;
    }
    if (mode == "slow") {
        // small steps, so a stopped server does not hang on a sleeping answer for long
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(o.delaySeconds);
        while (std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::string body, why;
    if (!ReadDocument(o, body, why)) {
        res.status = 500;
        res.set_content("configuration server: " + why, "text/plain");
        return;
    }
    res.set_content(body, "application/json");
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App cli{"figura remote configuration server (127.0.0.1 only)"};
    cli.add_option("--port", o.port, "port to listen on; 0 takes a free one")->check(CLI::Range(0, 65535));
    cli.add_option("--file", o.file, "JSON document to serve, read at every request")->check(CLI::ExistingFile);
    cli.add_option("--mode", o.mode, "how /config answers")
        ->check(CLI::IsMember({"ok", "slow", "error", "throttle", "oversized", "malformed"}));
    cli.add_option("--delay", o.delaySeconds, "seconds a slow answer waits")->check(CLI::Range(0.0, 600.0));
    cli.add_option("--retry-after", o.retryAfterSeconds, "seconds a throttle answer asks for")
        ->check(CLI::Range(0, 86400));
    CLI11_PARSE(cli, argc, argv);

    httplib::Server server;
    server.set_keep_alive_max_count(1);
    server.Get("/config", [&](const httplib::Request&, httplib::Response& res) { Answer(o, o.mode, res); });
    server.Get(R"(/config/(ok|slow|error|throttle|oversized|malformed))",
               [&](const httplib::Request& req, httplib::Response& res) { Answer(o, req.matches[1], res); });

    int port = o.port;
    if (port == 0) {
        port = server.bind_to_any_port(HOST);
        if (port < 0) {
            std::fprintf(stderr, "cannot bind a free port on %s\n", HOST);
            return 1;
        }
    } else if (!server.bind_to_port(HOST, port)) {
        std::fprintf(stderr, "cannot bind %s:%d (in use?)\n", HOST, port);
        return 1;
    }
    std::printf("listening on http://%s:%d/config\n", HOST, port);
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}
