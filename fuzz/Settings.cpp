// The deployment settings file.
#include "fuzz/FuzzQuiet.h"
#include "sdk/DeploymentSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (figura::fuzz::QuietLog(), true);
    (void)quiet;
    // The keys are listed from whatever Parse returns, so results of broken settings text go
    // through ConfiguredKeys too.
    const auto s = figura::sdk::DeploymentSettings::Parse(figura::fuzz::Text(data, size), "fuzz");
    (void)s.ConfiguredKeys();
    return 0;
}
