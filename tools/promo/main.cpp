// figura_promo: the local promotion server. Serves the baked clips and an "ad_inhouse" remote document on
// 127.0.0.1 until stopped; tools/promo/demo-settings.json points the game at it.
#include "tools/promo/PromoServer.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <thread>

namespace {
// A signal handler may portably write an object of this type; the main loop polls it every 100 ms.
volatile std::sig_atomic_t stopRequested = 0;
}

int main(int argc, char** argv) {
    CLI::App app{"figura promotion server (127.0.0.1 only)"};
    std::string data = FIGURA_DATA_DIR;
    int port = 8719;
    app.add_option("--data", data, "the baked data folder (holds Promo/)");
    app.add_option("--port", port, "port on 127.0.0.1")->check(CLI::Range(1, 65535));
    CLI11_PARSE(app, argc, argv);

    figura::tools::PromoServer server(std::filesystem::path(data) / "Promo");
    // An empty clip list ends the program before any port is bound; both failures share one
    // message.
    if (server.Clips().empty() || !server.Start(port)) {
        std::fprintf(stderr, "promotion server: cannot serve on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::signal(SIGINT, [](int) { stopRequested = 1; });
    std::signal(SIGTERM, [](int) { stopRequested = 1; });
    std::printf("promotion server on %s: %zu clips, remote document at /config\n", server.BaseUrl().c_str(),
                server.Clips().size());
    // Redirected output is buffered, so without the flush this line could stay unseen while the
    // loop runs.
    std::fflush(stdout);
    while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Joins the listener thread; the destructor's own Stop then finds nothing left to do.
    server.Stop();
    return 0;
}
