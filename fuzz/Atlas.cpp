// Atlas descriptions (regions, pivots, borders, scales) over a small picture.
#include "engine/core/JsonText.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureAtlas.h"
#include "fuzz/FuzzQuiet.h"

#include <vector>

using namespace figura::engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Runs on the first input only: the log is quieted before any parsing, and later inputs share
    // this one picture of 256 * 128 * 4 = 131072 bytes.
    static const std::shared_ptr<const Texture> image = [] {
        figura::fuzz::QuietLog();
        return std::shared_ptr<const Texture>(Texture::FromPixels(256, 128, std::vector<uint8_t>(256 * 128 * 4, 200)));
    }();
    const nlohmann::json j = ParseJson(figura::fuzz::Text(data, size));
    // Text that is not JSON never reaches the atlas reader.
    if (j.is_discarded()) return 0;
    (void)TextureAtlas::FromJson(j, image, "fuzz");
    return 0;
}
