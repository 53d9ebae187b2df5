// Character data files (poses, winning poses, parts) as the character loader reads them.
#include "engine/core/JsonText.h"
#include "fuzz/FuzzQuiet.h"
#include "game/puzzle/BaseCharDataHolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (figura::fuzz::QuietLog(), true);
    (void)quiet;
    const nlohmann::json j = figura::engine::ParseJson(figura::fuzz::Text(data, size));
    if (j.is_discarded()) return 0;
    (void)figura::BaseCharDataHolder::FromJson(j, "fuzz");
    return 0;
}
