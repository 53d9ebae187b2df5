// Sound files: the header checks every backend runs, then the mixer's decoder on the dummy audio driver.
#include "engine/audio/AudioClip.h"
#include "engine/audio/MixerBackend.h"
#include "fuzz/FuzzQuiet.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace figura::engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Opened once and shared by later inputs. The dummy driver has to be in the environment before
    // Open, or a real sound device could be used.
    static std::unique_ptr<MixerBackend> mixer = [] {
        figura::fuzz::QuietLog();
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        return MixerBackend::Open(error);
    }();
    // The process id keeps fuzzers running side by side from overwriting each other's file.
    static const fs::path file = (fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
                                 ("figura-fuzz-" + std::to_string(::getpid()) + ".wav");
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    // Bytes that fail the header checks are never written out; without a mixer, the input ends
    // after the probe.
    if (!AudioClip::ProbeLength(in, nullptr, true) || !mixer) return 0;
    if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
        (void)mixer->LoadClip(file, "fuzz");
        std::remove(file.c_str());
    }
    return 0;
}
