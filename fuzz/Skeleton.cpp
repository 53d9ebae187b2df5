// Skeleton data files as the skeleton loader reads them.
#include "engine/skeleton/SkeletonJson.h"
#include "fuzz/FuzzQuiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (figura::fuzz::QuietLog(), true);
    (void)quiet;
    (void)figura::engine::SkeletonJson::LoadText(figura::fuzz::Text(data, size), "fuzz");
    return 0;
}
