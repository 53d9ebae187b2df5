/*
 * Implements the video module's function table on top of FFmpeg. OpenFile and OpenMemory prepare a
 * FiguraVideo and pass it to OpenWith, which checks the input against the limits and fixes the
 * output size. Next then alternates between taking frames from the decoder and feeding it packets,
 * and converts each frame to RGBA in the caller's buffer. Rewind resets the same state for another
 * pass. The handle owns all FFmpeg objects, and CloseVideo frees them, but bytes given to
 * OpenMemory stay the caller's.
 */
#include "engine/video/VideoModuleApi.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

// Opening order: container (whitelisted, probe limits), the best video stream, size and duration checks,
// its decoder (whitelisted), then a scaler to the output size picked once. Frames after a size change are
// scaled to that same output.
struct FiguraVideo {
    const uint8_t* memory = nullptr; // openMemory's bytes, the caller's
    int64_t memorySize = 0;
    // Shared by ReadMemory and SeekMemory, and kept between 0 and memorySize.
    int64_t memoryPos = 0;
    // Set only when reading from memory; for a file, FFmpeg opens and closes its own.
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    // Null until the first frame, since the pixel format is taken from the frame itself.
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    int outW = 0, outH = 0;
    double timeBase = 0.0;
    double frameSeconds = 1.0 / 30.0;
    // Frames delivered since opening or the last rewind; it serves as the clock for frames without
    // a timestamp.
    int64_t decoded = 0;
    // True once the decoder has been told that no more packets follow.
    bool draining = false;
    std::string codecName;

    // Also runs on a half-opened handle, as each of these calls accepts null. The container is
    // closed before the io it reads through. Closing it does not free a caller-supplied io, so
    // that is done here.
    ~FiguraVideo() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        sws_freeContext(scaler);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        if (io) {
            // Freed through the context because FFmpeg may have replaced the buffer that was first
            // allocated.
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }
};

namespace {

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// FFmpeg's read callback, which may return fewer bytes than asked: with 10 left, a request for
// 32768 returns 10 and the next one returns AVERROR_EOF.
int ReadMemory(void* opaque, uint8_t* buf, int size) {
    auto& s = *static_cast<FiguraVideo*>(opaque);
    const int64_t left = s.memorySize - s.memoryPos;
    if (left <= 0) return AVERROR_EOF;
    const int n = static_cast<int>(std::min<int64_t>(left, size));
    std::memcpy(buf, s.memory + s.memoryPos, static_cast<size_t>(n));
    s.memoryPos += n;
    return n;
}

// FFmpeg's seek callback. In 1000 bytes, SEEK_END with offset -100 moves to 900. Seeking to
// exactly 1000 is allowed and makes the next read report the end; a refused seek leaves the
// position alone.
int64_t SeekMemory(void* opaque, int64_t offset, int whence) {
    auto& s = *static_cast<FiguraVideo*>(opaque);
    const int64_t size = s.memorySize;
    // A question about the size only, so the position must not move.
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

// the caller's buffer for a reason
struct Why {
    char* text;
    size_t size;
};

// Cuts the text to fit and always ends it with a zero: a 256-byte buffer takes up to 255
// characters. A null or empty buffer is skipped. Returning false lets a caller fail in one
// statement.
bool Fail(Why why, const std::string& text) {
    if (why.text && why.size > 0) {
        const size_t n = std::min(text.size(), why.size - 1);
        std::memcpy(why.text, text.data(), n);
        why.text[n] = '\0';
    }
    return false;
}

int Error(Why why, const std::string& text) {
    Fail(why, text);
    return -1;
}

// Takes ownership of the handle, so every early return frees whatever was set up so far; only the
// last line releases it to the caller. A null url means that the handle's io supplies the bytes.
FiguraVideo* OpenWith(std::unique_ptr<FiguraVideo> s, const char* url, const FiguraVideoLimits& limits,
                      FiguraVideoInfo* info, Why why) {
    av_log_set_level(AV_LOG_QUIET);
    s->format = avformat_alloc_context();
    if (!s->format) {
        Fail(why, "out of memory");
        return nullptr;
    }
    // Must be set before the open call, which otherwise tries to open the url itself.
    if (s->io) s->format->pb = s->io;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", "mov,mp4,m4a,3gp,3g2,mj2", 0);
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "codec_whitelist", "h264,mpeg4", 0);
    av_dict_set_int(&options, "probesize", std::max<int64_t>(limits.probeBytes, 32), 0);
    av_dict_set_int(&options, "analyzeduration", limits.analyzeMicroseconds, 0);
    int rc = avformat_open_input(&s->format, url, nullptr, &options);
    // The open call leaves the options it did not use in the dictionary, so it is freed on success
    // and failure alike.
    av_dict_free(&options);
    if (rc < 0) {
        s->format = nullptr; // freed by the failed open
        Fail(why, "not an MP4 file: " + AvError(rc));
        return nullptr;
    }
    if ((rc = avformat_find_stream_info(s->format, nullptr)) < 0) {
        Fail(why, "no readable streams: " + AvError(rc));
        return nullptr;
    }
    const AVCodec* decoder = nullptr;
    s->stream = av_find_best_stream(s->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (s->stream < 0 || !decoder) {
        Fail(why, "no video stream");
        return nullptr;
    }
    const AVStream* st = s->format->streams[s->stream];
    const AVCodecParameters* par = st->codecpar;
    if (par->codec_id != AV_CODEC_ID_H264 && par->codec_id != AV_CODEC_ID_MPEG4) {
        Fail(why, "video codec is neither H.264 nor MPEG-4 Part 2");
        return nullptr;
    }
    // Checked from the container's parameters, before a decoder is allocated.
    if (par->width <= 0 || par->height <= 0 || par->width > limits.maxWidth || par->height > limits.maxHeight) {
        Fail(why, "picture size " + std::to_string(par->width) + "x" + std::to_string(par->height) + " out of range");
        return nullptr;
    }
    const double duration = s->format->duration > 0 ? static_cast<double>(s->format->duration) / AV_TIME_BASE : 0.0;
    if (duration > limits.maxDurationSeconds) {
        Fail(why, "longer than " + std::to_string(static_cast<int>(limits.maxDurationSeconds)) + " s");
        return nullptr;
    }
    s->codec = avcodec_alloc_context3(decoder);
    if (!s->codec || avcodec_parameters_to_context(s->codec, par) < 0) {
        Fail(why, "cannot set up the decoder");
        return nullptr;
    }
    s->codec->thread_count = 1; // already on a worker of its own
    AVDictionary* codecOptions = nullptr;
    av_dict_set(&codecOptions, "codec_whitelist", "h264,mpeg4", 0);
    // On success the codec context is ready for packets; on failure the handle's destructor frees
    // it.
    rc = avcodec_open2(s->codec, decoder, &codecOptions);
    av_dict_free(&codecOptions);
    if (rc < 0) {
        Fail(why, "cannot open the decoder: " + AvError(rc));
        return nullptr;
    }
    s->codecName = decoder->name;
    s->timeBase = av_q2d(st->time_base);
    const AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
    // The frame time is the inverse of the rate, 30000/1001 giving about 0.0334 s. The clamp keeps
    // odd rates usable: 1000 per second becomes 1/120 s. Without a valid rate the default of 1/30
    // s stays.
    if (rate.num > 0 && rate.den > 0) s->frameSeconds = std::clamp(av_q2d(av_inv_q(rate)), 1.0 / 120.0, 1.0);

    int w = par->width, h = par->height;
    if (limits.outMaxWidth > 0 && limits.outMaxHeight > 0) {
        // One factor for both sides keeps the aspect, and the 1.0 prevents enlarging. A 1920x1080
        // video in a 640x640 box gets k = 1/3 and becomes 640x360. The lower bound of 2 keeps a
        // very thin picture from rounding to nothing.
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
        Fail(why, "out of memory");
        return nullptr;
    }
    if (info) {
        info->width = s->outW;
        info->height = s->outH;
        info->frameSeconds = s->frameSeconds;
        // Leaves room for the closing zero in the fixed-size field.
        const size_t n = std::min(s->codecName.size(), sizeof info->codec - 1);
        std::memcpy(info->codec, s->codecName.data(), n);
        info->codec[n] = '\0';
    }
    return s.release();
}

// 1 with a frame, 0 at the end, -1 on an error (reason set)
int Next(FiguraVideo& s, uint8_t* rgba, size_t rgbaSize, double* time, Why why) {
    // Asks for a frame before reading, because one packet may yield no frame yet or leave several
    // waiting.
    while (true) {
        const int rc = avcodec_receive_frame(s.codec, s.frame);
        if (rc == 0) {
            const AVFrame* f = s.frame;
            // The frame's own size can differ from the one checked at opening, so it gets a
            // separate bound.
            if (f->width <= 0 || f->height <= 0 || f->width > 8192 || f->height > 8192)
                return Error(why, "bad frame size");
            // Returns the same scaler while size and format are unchanged and builds a new one
            // otherwise, so a change in mid-stream still fills the same output size.
            s.scaler = sws_getCachedContext(s.scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format),
                                            s.outW, s.outH, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (!s.scaler) return Error(why, "cannot convert the frame's pixels");
            // Checked before scaling, which writes outW * outH * 4 bytes without knowing the
            // buffer's size: 640x360 needs 921600.
            if (!rgba || rgbaSize < static_cast<size_t>(s.outW) * static_cast<size_t>(s.outH) * 4)
                return Error(why, "frame buffer too small");
            uint8_t* dst[4] = {rgba, nullptr, nullptr, nullptr};
            int dstStride[4] = {s.outW * 4, 0, 0, 0};
            sws_scale(s.scaler, f->data, f->linesize, 0, f->height, dst, dstStride);
            // The timestamp counts in units of the stream's time base: 45000 at 1/90000 is 0.5 s.
            // Without one, the time is the frame number times the frame length.
            const int64_t pts = f->best_effort_timestamp;
            if (time)
                *time = pts != AV_NOPTS_VALUE && s.timeBase > 0.0 ? static_cast<double>(pts) * s.timeBase
                                                                  : static_cast<double>(s.decoded) * s.frameSeconds;
            ++s.decoded;
            av_frame_unref(s.frame);
            return 1;
        }
        if (rc == AVERROR_EOF) return 0;
        if (rc != AVERROR(EAGAIN)) return Error(why, "decoding failed: " + AvError(rc));
        // The decoder wants more input but none is left; going on would read past the end again
        // and again.
        if (s.draining) return 0;
        // feed the decoder
        while (true) {
            const int r = av_read_frame(s.format, s.packet);
            if (r < 0) {
                s.draining = true;
                // A null packet makes the decoder hand out the frames it still holds, which the
                // outer loop then collects.
                avcodec_send_packet(s.codec, nullptr);
                break;
            }
            // Sound and other streams share the file, so their packets are dropped until one for
            // the video turns up.
            if (s.packet->stream_index != s.stream) {
                av_packet_unref(s.packet);
                continue;
            }
            const int sent = avcodec_send_packet(s.codec, s.packet);
            // The decoder keeps its own reference to the data, so the packet can be emptied for
            // the next read.
            av_packet_unref(s.packet);
            if (sent < 0 && sent != AVERROR(EAGAIN)) return Error(why, "decoding failed: " + AvError(sent));
            break;
        }
    }
}

// Tries the video stream first, then a seek on the container's default stream that accepts any
// landing point. If both fail, decoder and counters are left as they were.
bool Rewind(FiguraVideo& s) {
    if (av_seek_frame(s.format, s.stream, 0, AVSEEK_FLAG_BACKWARD) < 0 &&
        avformat_seek_file(s.format, -1, INT64_MIN, 0, INT64_MAX, 0) < 0)
        return false;
    // Drops pictures from the old position and ends draining; without it a decoder that reached
    // the end would take no more packets.
    avcodec_flush_buffers(s.codec);
    s.draining = false;
    s.decoded = 0;
    return true;
}

// A missing path or limits returns null without writing a reason.
FiguraVideo* OpenFile(const char* path, const FiguraVideoLimits* limits, FiguraVideoInfo* info, char* why,
                      size_t whySize) {
    if (!path || !limits) return nullptr;
    // "file:" keeps the name from being read as another protocol
    const std::string url = std::string("file:") + path;
    return OpenWith(std::make_unique<FiguraVideo>(), url.c_str(), *limits, info, {why, whySize});
}

// The bytes are not copied, so they must stay alive and unchanged until the video is closed.
FiguraVideo* OpenMemory(const uint8_t* bytes, size_t size, const FiguraVideoLimits* limits, FiguraVideoInfo* info,
                        char* why, size_t whySize) {
    if (!limits || (!bytes && size > 0)) return nullptr;
    auto s = std::make_unique<FiguraVideo>();
    s->memory = bytes;
    s->memorySize = static_cast<int64_t>(size);
    constexpr int IO_BUFFER = 64 * 1024;
    auto* buffer = static_cast<uint8_t*>(av_malloc(IO_BUFFER));
    if (!buffer) {
        Fail({why, whySize}, "out of memory");
        return nullptr;
    }
    // The callbacks get the raw address of the handle. It stays valid when the unique_ptr is moved
    // below, as the object itself does not move.
    s->io = avio_alloc_context(buffer, IO_BUFFER, 0, s.get(), &ReadMemory, nullptr, &SeekMemory);
    if (!s->io) {
        // The buffer belongs to no context yet, so the destructor would not free it.
        av_free(buffer);
        Fail({why, whySize}, "out of memory");
        return nullptr;
    }
    return OpenWith(std::move(s), nullptr, *limits, info, {why, whySize});
}

// A null video gives -1 and leaves the reason untouched.
int NextFrame(FiguraVideo* video, uint8_t* rgba, size_t rgbaSize, double* time, char* why, size_t whySize) {
    return video ? Next(*video, rgba, rgbaSize, time, {why, whySize}) : -1;
}

int RewindVideo(FiguraVideo* video) { return video && Rewind(*video) ? 1 : 0; }

void CloseVideo(FiguraVideo* video) { delete video; }

const FiguraVideoApi API = {FIGURA_VIDEO_API_VERSION, &OpenFile, &OpenMemory, &NextFrame, &RewindVideo, &CloseVideo};

} // namespace

// C linkage and default visibility keep the name plain and exported, so that it can be looked up
// with dlsym. The table is static and lives as long as the module stays loaded.
extern "C" __attribute__((visibility("default"))) const FiguraVideoApi* figura_video_module(void) { return &API; }
