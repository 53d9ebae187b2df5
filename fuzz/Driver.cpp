// Driver command lines against the real game, booted once headless on the baked content. Commands that
// would write files the fuzzer names, stop the game or run for long are left out: the rest of the line
// still goes through the driver's own reading.
#include "app/Driver.h"

#include "app/AppOptions.h"
#include "app/GameApp.h"
#include "engine/core/JsonText.h"
#include "fuzz/FuzzQuiet.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

using namespace figura;
namespace fs = std::filesystem;

namespace {

struct Game {
    std::unique_ptr<GameApp> app;
    std::unique_ptr<Driver> driver;
    Game() {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        AppOptions o;
        o.headless = true;
        o.drawEveryFrame = false;
        o.dataDir = FIGURA_DATA_DIR;
        o.saveDir = fs::temp_directory_path() / ("figura-fuzz-driver-" + std::to_string(::getpid()));
        fs::remove_all(o.saveDir);
        app = std::make_unique<GameApp>(o);
        if (!app->Boot()) std::abort();
        driver = std::make_unique<Driver>(*app);
    }
};

bool Short(const nlohmann::json& c) {
    if (!c.is_object()) return true;
    if (auto cmd = c.find("cmd"); cmd != c.end() && cmd->is_string() && (*cmd == "screenshot" || *cmd == "quit"))
        return false;
    if (auto n = c.find("n"); n != c.end() && n->is_number() && n->get<double>() > 10) return false;
    if (auto s = c.find("seconds"); s != c.end() && s->is_number() && s->get<double>() > 0.2) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Game* game = [] {
        fuzz::QuietLog();
        return new Game; // lives for the whole run
    }();
    const std::string_view line = fuzz::Text(data, size);
    if (line.size() > Driver::MAX_LINE_BYTES) return 0;
    const nlohmann::json c = engine::ParseJson(line);
    if (!c.is_discarded() && !Short(c)) return 0;
    (void)game->driver->ExecuteLine(line);
    return 0;
}
