#include "engine/video/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace figura::engine {

// Opening order: container (whitelisted, probe limits), the best video stream, size and duration checks,
// its decoder (whitelisted), then a scaler to the output size picked once. Frames after a size change are
// scaled to that same output.
struct VideoDecoder::State {
    std::vector<uint8_t> memory; // OpenMemory's bytes
    int64_t memoryPos = 0;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    int outW = 0, outH = 0;
    double timeBase = 0.0;
    double frameSeconds = 1.0 / 30.0;
    int64_t decoded = 0;
    bool draining = false;
    std::string codecName;

    ~State() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        sws_freeContext(scaler);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }
};

namespace video_decoding {

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

int ReadMemory(void* opaque, uint8_t* buf, int size) {
    auto& s = *static_cast<VideoDecoder::State*>(opaque);
    const int64_t left = static_cast<int64_t>(s.memory.size()) - s.memoryPos;
    if (left <= 0) return AVERROR_EOF;
    const int n = static_cast<int>(std::min<int64_t>(left, size));
    std::memcpy(buf, s.memory.data() + s.memoryPos, static_cast<size_t>(n));
    s.memoryPos += n;
    return n;
}

int64_t SeekMemory(void* opaque, int64_t offset, int whence) {
    auto& s = *static_cast<VideoDecoder::State*>(opaque);
    const auto size = static_cast<int64_t>(s.memory.size());
    if (whence & AVSEEK_SIZE) return size;
    int64_t pos = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: pos = offset; break;
    case SEEK_CUR: pos = s.memoryPos + offset; break;
    case SEEK_END: pos = size + offset; break;
    default: return -1;
    }
    if (pos < 0 || pos > size) return -1;
    s.memoryPos = pos;
    return pos;
}

bool Fail(std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return false;
}

} // namespace video_decoding

VideoDecoder::VideoDecoder(std::unique_ptr<State> s) : state(std::move(s)) {}
VideoDecoder::~VideoDecoder() = default;

int VideoDecoder::Width() const { return state->outW; }
int VideoDecoder::Height() const { return state->outH; }
double VideoDecoder::FrameSeconds() const { return state->frameSeconds; }
const std::string& VideoDecoder::CodecName() const { return state->codecName; }

std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::filesystem::path& path, const VideoLimits& limits,
                                                 std::string* why) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        video_decoding::Fail(why, "not a file");
        return nullptr;
    }
    // "file:" keeps the name from being read as another protocol.
    const std::string url = "file:" + path.string();
    return OpenWith(std::make_unique<State>(), url.c_str(), limits, why);
}

std::unique_ptr<VideoDecoder> VideoDecoder::OpenMemory(std::vector<uint8_t> bytes, const VideoLimits& limits,
                                                       std::string* why) {
    auto s = std::make_unique<State>();
    s->memory = std::move(bytes);
    constexpr int IO_BUFFER = 64 * 1024;
    auto* buffer = static_cast<uint8_t*>(av_malloc(IO_BUFFER));
    if (!buffer) {
        video_decoding::Fail(why, "out of memory");
        return nullptr;
    }
    s->io = avio_alloc_context(buffer, IO_BUFFER, 0, s.get(), &video_decoding::ReadMemory, nullptr,
                               &video_decoding::SeekMemory);
    if (!s->io) {
        av_free(buffer);
        video_decoding::Fail(why, "out of memory");
        return nullptr;
    }
    return OpenWith(std::move(s), nullptr, limits, why);
}

std::unique_ptr<VideoDecoder> VideoDecoder::OpenWith(std::unique_ptr<State> s, const char* url,
                                                     const VideoLimits& limits, std::string* why) {
    av_log_set_level(AV_LOG_QUIET);
    s->format = avformat_alloc_context();
    if (!s->format) {
        video_decoding::Fail(why, "out of memory");
        return nullptr;
    }
    if (s->io) s->format->pb = s->io;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", "mov,mp4,m4a,3gp,3g2,mj2", 0);
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "codec_whitelist", "h264,mpeg4", 0);
    av_dict_set_int(&options, "probesize", std::max<int64_t>(limits.probeBytes, 32), 0);
    av_dict_set_int(&options, "analyzeduration", limits.analyzeMicroseconds, 0);
    int rc = avformat_open_input(&s->format, url, nullptr, &options);
    av_dict_free(&options);
    if (rc < 0) {
        s->format = nullptr; // freed by the failed open
        video_decoding::Fail(why, "not an MP4 file: " + video_decoding::AvError(rc));
        return nullptr;
    }
    if ((rc = avformat_find_stream_info(s->format, nullptr)) < 0) {
        video_decoding::Fail(why, "no readable streams: " + video_decoding::AvError(rc));
        return nullptr;
    }
    const AVCodec* decoder = nullptr;
    s->stream = av_find_best_stream(s->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (s->stream < 0 || !decoder) {
        video_decoding::Fail(why, "no video stream");
        return nullptr;
    }
    const AVStream* st = s->format->streams[s->stream];
    const AVCodecParameters* par = st->codecpar;
    if (par->codec_id != AV_CODEC_ID_H264 && par->codec_id != AV_CODEC_ID_MPEG4) {
        video_decoding::Fail(why, "video codec is neither H.264 nor MPEG-4 Part 2");
        return nullptr;
    }
    if (par->width <= 0 || par->height <= 0 || par->width > limits.maxWidth || par->height > limits.maxHeight) {
        video_decoding::Fail(why, "picture size " + std::to_string(par->width) + "x" + std::to_string(par->height) +
                                      " out of range");
        return nullptr;
    }
    const double duration = s->format->duration > 0 ? static_cast<double>(s->format->duration) / AV_TIME_BASE : 0.0;
    if (duration > limits.maxDurationSeconds) {
        video_decoding::Fail(why, "longer than " + std::to_string(static_cast<int>(limits.maxDurationSeconds)) + " s");
        return nullptr;
    }
    s->codec = avcodec_alloc_context3(decoder);
    if (!s->codec || avcodec_parameters_to_context(s->codec, par) < 0) {
        video_decoding::Fail(why, "cannot set up the decoder");
        return nullptr;
    }
    s->codec->thread_count = 1; // already on a worker of its own
    AVDictionary* codecOptions = nullptr;
    av_dict_set(&codecOptions, "codec_whitelist", "h264,mpeg4", 0);
    rc = avcodec_open2(s->codec, decoder, &codecOptions);
    av_dict_free(&codecOptions);
    if (rc < 0) {
        video_decoding::Fail(why, "cannot open the decoder: " + video_decoding::AvError(rc));
        return nullptr;
    }
    s->codecName = decoder->name;
    s->timeBase = av_q2d(st->time_base);
    const AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) s->frameSeconds = std::clamp(av_q2d(av_inv_q(rate)), 1.0 / 120.0, 1.0);

    int w = par->width, h = par->height;
    if (limits.outMaxWidth > 0 && limits.outMaxHeight > 0) {
        const double k =
            std::min({1.0, static_cast<double>(limits.outMaxWidth) / w, static_cast<double>(limits.outMaxHeight) / h});
        w = std::max(2, static_cast<int>(std::lround(w * k)));
        h = std::max(2, static_cast<int>(std::lround(h * k)));
    }
    s->outW = w;
    s->outH = h;
    s->packet = av_packet_alloc();
    s->frame = av_frame_alloc();
    if (!s->packet || !s->frame) {
        video_decoding::Fail(why, "out of memory");
        return nullptr;
    }
    return std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(s)));
}

bool VideoDecoder::Next(VideoFrame& out, std::string* why) {
    State& s = *state;
    while (true) {
        const int rc = avcodec_receive_frame(s.codec, s.frame);
        if (rc == 0) {
            const AVFrame* f = s.frame;
            if (f->width <= 0 || f->height <= 0 || f->width > 8192 || f->height > 8192)
                return video_decoding::Fail(why, "bad frame size");
            s.scaler = sws_getCachedContext(s.scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format),
                                            s.outW, s.outH, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (!s.scaler) return video_decoding::Fail(why, "cannot convert the frame's pixels");
            out.rgba.resize(static_cast<size_t>(s.outW) * static_cast<size_t>(s.outH) * 4);
            uint8_t* dst[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
            int dstStride[4] = {s.outW * 4, 0, 0, 0};
            sws_scale(s.scaler, f->data, f->linesize, 0, f->height, dst, dstStride);
            const int64_t pts = f->best_effort_timestamp;
            out.time = pts != AV_NOPTS_VALUE && s.timeBase > 0.0 ? pts * s.timeBase : s.decoded * s.frameSeconds;
            ++s.decoded;
            av_frame_unref(s.frame);
            return true;
        }
        if (rc == AVERROR_EOF) return video_decoding::Fail(why, "");
        if (rc != AVERROR(EAGAIN)) return video_decoding::Fail(why, "decoding failed: " + video_decoding::AvError(rc));
        if (s.draining) return video_decoding::Fail(why, "");
        // feed the decoder
        while (true) {
            const int r = av_read_frame(s.format, s.packet);
            if (r < 0) {
                s.draining = true;
                avcodec_send_packet(s.codec, nullptr);
                break;
            }
            if (s.packet->stream_index != s.stream) {
                av_packet_unref(s.packet);
                continue;
            }
            const int sent = avcodec_send_packet(s.codec, s.packet);
            av_packet_unref(s.packet);
            if (sent < 0 && sent != AVERROR(EAGAIN))
                return video_decoding::Fail(why, "decoding failed: " + video_decoding::AvError(sent));
            break;
        }
    }
}

bool VideoDecoder::Rewind() {
    State& s = *state;
    if (av_seek_frame(s.format, s.stream, 0, AVSEEK_FLAG_BACKWARD) < 0 &&
        avformat_seek_file(s.format, -1, INT64_MIN, 0, INT64_MAX, 0) < 0)
        return false;
    avcodec_flush_buffers(s.codec);
    s.draining = false;
    s.decoded = 0;
    return true;
}

bool VideoDecoder::Probe(const std::filesystem::path& path, const VideoLimits& limits, std::string* why) {
    auto d = Open(path, limits, why);
    if (!d) return false;
    VideoFrame frame;
    std::string reason;
    if (!d->Next(frame, &reason)) return video_decoding::Fail(why, reason.empty() ? "no picture in the video" : reason);
    return true;
}

} // namespace figura::engine
