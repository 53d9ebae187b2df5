/*
 * Wraps the video module's C functions in a class that owns its handle. Open and OpenMemory both
 * end in OpenWith, which fetches the module, opens the video and copies its properties into State.
 * Next and Rewind then pass straight through to the module.
 */
#include "engine/video/VideoDecoder.h"

#include "engine/video/VideoModule.h"

#include <array>

namespace figura::engine {

// The decoding itself is in the video module; this side owns the handle and any bytes it reads.
struct VideoDecoder::State {
    // Set before video is, so a non-null video always has a table to close it with.
    const FiguraVideoApi* api = nullptr;
    FiguraVideo* video = nullptr;
    std::vector<uint8_t> memory; // OpenMemory's bytes, read by the module
    int outW = 0, outH = 0;
    double frameSeconds = 1.0 / 30.0;
    std::string codecName;

    // The body runs before the members are destroyed, so the module closes the video while the
    // bytes it reads still exist.
    ~State() {
        if (video) api->close(video);
    }
};

namespace {

// Filled by position, so the order must match the fields of FiguraVideoLimits.
FiguraVideoLimits ToModule(const VideoLimits& l) {
    return {l.probeBytes,         l.analyzeMicroseconds, l.maxWidth,    l.maxHeight,
            l.maxDurationSeconds, l.outMaxWidth,         l.outMaxHeight};
}

bool Fail(std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return false;
}

using WhyBuffer = std::array<char, 256>;

} // namespace

VideoDecoder::VideoDecoder(std::unique_ptr<State> s) : state(std::move(s)) {}
VideoDecoder::~VideoDecoder() = default;

int VideoDecoder::Width() const { return state->outW; }
int VideoDecoder::Height() const { return state->outH; }
double VideoDecoder::FrameSeconds() const { return state->frameSeconds; }
const std::string& VideoDecoder::CodecName() const { return state->codecName; }

std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::filesystem::path& path, const VideoLimits& limits,
                                                 std::string* why) {
    std::error_code ec;
    // With the error code, a path that cannot be examined counts as not a file instead of
    // throwing.
    if (!std::filesystem::is_regular_file(path, ec)) {
        Fail(why, "not a file");
        return nullptr;
    }
    return OpenWith(std::make_unique<State>(), path.c_str(), limits, why);
}

std::unique_ptr<VideoDecoder> VideoDecoder::OpenMemory(std::vector<uint8_t> bytes, const VideoLimits& limits,
                                                       std::string* why) {
    auto s = std::make_unique<State>();
    // The bytes settle in State before the module sees their address; moving the State pointer
    // afterwards does not move them.
    s->memory = std::move(bytes);
    return OpenWith(std::move(s), nullptr, limits, why);
}

// A null path selects the bytes in State. On failure State is destroyed, and a video that never
// opened is not closed.
std::unique_ptr<VideoDecoder> VideoDecoder::OpenWith(std::unique_ptr<State> s, const char* path,
                                                     const VideoLimits& limits, std::string* why) {
    s->api = video_module::Api();
    if (!s->api) {
        Fail(why, "video support is not installed");
        return nullptr;
    }
    const FiguraVideoLimits l = ToModule(limits);
    FiguraVideoInfo info{};
    WhyBuffer reason{};
    s->video = path ? s->api->openFile(path, &l, &info, reason.data(), reason.size())
                    : s->api->openMemory(s->memory.data(), s->memory.size(), &l, &info, reason.data(), reason.size());
    if (!s->video) {
        // The buffer starts zeroed, so an empty first character means that the module gave no
        // reason.
        Fail(why, reason[0] ? reason.data() : "cannot open the video");
        return nullptr;
    }
    s->outW = info.width;
    s->outH = info.height;
    s->frameSeconds = info.frameSeconds;
    s->codecName = info.codec;
    return std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(s)));
}

bool VideoDecoder::Next(VideoFrame& out, std::string* why) {
    State& s = *state;
    // Sized to exactly what the module will write; passing the same frame again reuses its
    // storage.
    out.rgba.resize(static_cast<size_t>(s.outW) * static_cast<size_t>(s.outH) * 4);
    WhyBuffer reason{};
    const int rc = s.api->next(s.video, out.rgba.data(), out.rgba.size(), &out.time, reason.data(), reason.size());
    if (rc == 1) return true;
    // At the end of the stream the reason is set to empty, which is how a caller tells it from an
    // error.
    return Fail(why, rc == 0 ? "" : reason.data());
}

bool VideoDecoder::Rewind() { return state->api->rewind(state->video) == 1; }

bool VideoDecoder::Probe(const std::filesystem::path& path, const VideoLimits& limits, std::string* why) {
    auto d = Open(path, limits, why);
    if (!d) return false;
    VideoFrame frame;
    std::string reason;
    // An empty reason here means the stream ended before its first frame, so it gets a text of its
    // own.
    if (!d->Next(frame, &reason)) return Fail(why, reason.empty() ? "no picture in the video" : reason);
    return true;
}

} // namespace figura::engine
