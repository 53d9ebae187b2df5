// A downloaded promotion video: opened within the limits, then a few frames decoded.
#include "engine/video/VideoDecoder.h"
#include "engine/video/VideoModule.h"
#include "fuzz/FuzzQuiet.h"

#include <vector>

using namespace figura::engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // the decoder is linked in, so its code is instrumented with the target's
    static const bool quiet = (figura::fuzz::QuietLog(), video_module::Use(figura_video_module()), true);
    (void)quiet;
    VideoLimits limits;
    limits.maxWidth = 640; // keeps a fuzzed header from asking for a huge picture per input
    limits.maxHeight = 640;
    limits.outMaxWidth = 64;
    limits.outMaxHeight = 64;
    std::string why;
    auto video = VideoDecoder::OpenMemory(std::vector<uint8_t>(data, data + size), limits, &why);
    if (!video) return 0;
    VideoFrame frame;
    for (int i = 0; i < 4 && video->Next(frame, &why); ++i) {
    }
    return 0;
}
