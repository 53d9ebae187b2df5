// A recorded session file as --replay reads it.
#include "app/SessionReplay.h"
#include "fuzz/FuzzQuiet.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (figura::fuzz::QuietLog(), true);
    (void)quiet;
    std::istringstream in(std::string(figura::fuzz::Text(data, size)));
    std::string error;
    // Frames are counted only for a session that Load accepted; a refused one leaves `s` empty and
    // the input ends there.
    if (auto s = figura::SessionReplay::Load(in, "fuzz", error)) (void)figura::SessionReplay::FramesToRun(*s);
    return 0;
}
