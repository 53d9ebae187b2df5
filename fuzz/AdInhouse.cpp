// The promoted games' list as the remote configuration sends it, and a stored record as the store keeps it.
#include "fuzz/FuzzQuiet.h"
#include "game/services/CrossAdsInfo.h"

using namespace figura;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (fuzz::QuietLog(), true);
    (void)quiet;
    const std::string_view text = fuzz::Text(data, size);
    CrossAdsRules rules;
    rules.allowLoopbackHttp = size % 2 == 0;
    for (const CrossAdsInfo& info : CrossAdsRecords::Parse(text, rules)) {
        // what is kept must read back the same from the store
        const auto again = CrossAdsRecords::FromJson(CrossAdsRecords::ToJson(info), rules, nullptr);
        if (!again || !(*again == info)) __builtin_trap();
        (void)CrossAdsRecords::DisplayName(info.gameName);
    }
    std::string why;
    (void)CrossAdsRecords::FromJson(text, rules, &why);
    return 0;
}
