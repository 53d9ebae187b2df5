// Picture files: our own decoder for the baker's PNGs, the image library for the rest, after the checks.
#include "engine/render/Texture.h"
#include "fuzz/FuzzQuiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (figura::fuzz::QuietLog(), true);
    (void)quiet;
    (void)figura::engine::Texture::LoadBytes({data, size}, "fuzz.png");
    return 0;
}
