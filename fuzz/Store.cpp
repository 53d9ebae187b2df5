// The progress store file as the game finds it in the save folder at start.
#include "engine/prefs/PrefsStore.h"
#include "fuzz/FuzzQuiet.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path folder = [] {
        figura::fuzz::QuietLog();
        // in memory when the system has it: the store syncs every save to disk
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        return base / ("figura-fuzz-store-" + std::to_string(::getpid()));
    }();
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    if (std::FILE* f = std::fopen((folder / figura::engine::PrefsStore::FILE_NAME).c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    figura::engine::PrefsStore store(folder);
    (void)store.GetInt("BiggestPlayLevel");
    (void)store.GetString("skin");
    store.SetInt("CurrentLevel", 3); // what was read is written back on the way out
    return 0;
}
