// A remote configuration server's answer.
#include "fuzz/FuzzQuiet.h"
#include "sdk/LocalRemoteConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The comma expression quiets the log once, on the first input, before any answer is parsed.
    static const bool quiet = (figura::fuzz::QuietLog(), true);
    (void)quiet;
    (void)figura::sdk::LocalRemoteConfig::ParseAnswer(figura::fuzz::Text(data, size));
    return 0;
}
