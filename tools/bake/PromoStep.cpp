// content/promo/Promo.json -> Promo/<file>.mp4 and Promo/Promo.json: the promoted games' clips. Each clip is
// a short loop of one of our characters drawn with Cairo, encoded to MP4 (H.264 when the library has an
// encoder for it, MPEG-4 Part 2 otherwise or when the clip asks for it). The motion is periodic in the clip's length,
// so it loops cleanly.
#include "tools/bake/BakeContext.h"
#include "tools/bake/Steps.h"

#include <cairo.h>
#include <fmt/format.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <memory>
#include <stdexcept>

namespace figura::bake {

namespace promo_clips {

constexpr const char* PROMO_SOURCE = "promo/Promo.json";
constexpr double TAU = 6.283185307179586;

struct Rgb {
    double r = 0, g = 0, b = 0;
};

// The length and '#' test keeps the three substr calls in range. Each pair of digits is scaled to
// Cairo's 0..1, so "#FF8000" gives r 1.0, g 128/255 = 0.502 and b 0.
Rgb ParseHex(const std::string& hex) {
    if (hex.size() != 7 || hex[0] != '#')
        throw std::runtime_error(fmt::format("{}: colour \"{}\" is not #RRGGBB", PROMO_SOURCE, hex));
    auto byte = [&](size_t i) { return std::stoi(hex.substr(i, 2), nullptr, 16) / 255.0; };
    return {byte(1), byte(3), byte(5)};
}

struct ClipLook {
    Rgb sky, ground, body, head;
    std::string motion;
};

// Phase 0..1 is one loop, and phase 1 would give the same picture as phase 0. A motion word other
// than bounce, sway or walk leaves the figure in place with its limbs still swinging.
void DrawFrame(cairo_t* cr, int w, int h, const ClipLook& look, double phase) {
    auto set = [&](const Rgb& c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); };
    set(look.sky);
    // Wipes the previous frame as well, since EncodeClip draws its frames on one shared surface.
    cairo_paint(cr);
    set(look.ground);
    cairo_rectangle(cr, 0, h * 0.72, w, h * 0.28);
    cairo_fill(cr);
    // a sun that turns once per loop
    cairo_save(cr);
    cairo_translate(cr, w * 0.85, h * 0.2);
    cairo_rotate(cr, phase * TAU);
    cairo_set_source_rgb(cr, 1.0, 0.93, 0.5);
    for (int i = 0; i < 8; ++i) {
        cairo_rotate(cr, TAU / 8);
        cairo_rectangle(cr, -2, h * 0.07, 4, h * 0.05);
    }
    cairo_fill(cr);
    cairo_arc(cr, 0, 0, h * 0.06, 0, TAU);
    cairo_fill(cr);
    cairo_restore(cr);

    const double s = std::sin(phase * TAU);
    double x = w * 0.45, lift = 0, lean = 0, step = s;
    // The absolute value turns one sine period into two hops, highest at phase 0.25 and 0.75.
    if (look.motion == "bounce") lift = std::abs(s) * h * 0.14;
    if (look.motion == "sway") lean = s * 0.25;
    // Runs from 0.2 w at phase 0 to 0.8 w at phase 0.5 and back, so the clip ends where it began.
    if (look.motion == "walk") x = w * (0.2 + 0.6 * (0.5 - 0.5 * std::cos(phase * TAU)));
    const double feet = h * 0.74 - lift;
    const double unit = h * 0.06;
    cairo_save(cr);
    // With the origin at the feet, the lean turns the figure about them, and heights above them
    // are negative y.
    cairo_translate(cr, x, feet);
    cairo_rotate(cr, lean);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, unit * 0.7);
    cairo_set_source_rgb(cr, 0.36, 0.23, 0.16);
    // legs and arms swing with the step
    cairo_move_to(cr, 0, -unit * 3);
    cairo_line_to(cr, -unit * (0.8 + 0.6 * step), 0);
    cairo_move_to(cr, 0, -unit * 3);
    cairo_line_to(cr, unit * (0.8 + 0.6 * step), 0);
    cairo_move_to(cr, 0, -unit * 5.2);
    cairo_line_to(cr, -unit * 1.8, -unit * (5.5 + 1.5 * s));
    cairo_move_to(cr, 0, -unit * 5.2);
    cairo_line_to(cr, unit * 1.8, -unit * (5.5 - 1.5 * s));
    // Limbs are stroked before the body so that its rectangle, from 2.8 to 6 units up, hides their
    // joints at 3 and 5.2.
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, look.body.r, look.body.g, look.body.b);
    cairo_rectangle(cr, -unit * 1.1, -unit * 6, unit * 2.2, unit * 3.2);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, look.head.r, look.head.g, look.head.b);
    cairo_arc(cr, 0, -unit * 7.3, unit * 1.3, 0, TAU);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, unit * 0.25);
    cairo_set_source_rgb(cr, 0.36, 0.23, 0.16);
    cairo_stroke(cr);
    // Cairo joins the two arcs with a line. Both arcs start and end at their rightmost point, at
    // equal height, so the line encloses no area and the fill shows just two dots.
    cairo_arc(cr, -unit * 0.45, -unit * 7.5, unit * 0.15, 0, TAU);
    cairo_arc(cr, unit * 0.45, -unit * 7.5, unit * 0.15, 0, TAU);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Owns the FFmpeg objects of one clip, so a throw halfway through EncodeClip still releases what
// exists by then. The file handle is closed before its format context, because freeing the context
// does not close it.
struct AvOut {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    ~AvOut() {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

void Check(int rc, const std::string& what) {
    if (rc < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(rc, text, sizeof text);
        throw std::runtime_error(fmt::format("{}: {} failed: {}", PROMO_SOURCE, what, text));
    }
}

// Moves finished packets to the file until the encoder wants more input (EAGAIN) or is empty
// (EOF). A flush sends the null frame that ends the input, so no frame may be sent after it.
void Drain(AvOut& out, AVStream* stream, bool flush) {
    if (flush) Check(avcodec_send_frame(out.codec, nullptr), "flush");
    while (true) {
        const int rc = avcodec_receive_packet(out.codec, out.packet);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return;
        Check(rc, "encode");
        // The encoder counts in 1/fps, but writing the header may have changed the stream's time
        // base. At 25 fps and a stream base of 1/12800, pts 1 becomes 512.
        av_packet_rescale_ts(out.packet, out.codec->time_base, stream->time_base);
        out.packet->stream_index = stream->index;
        Check(av_interleaved_write_frame(out.format, out.packet), "write");
    }
}

void EncodeClip(const std::filesystem::path& path, int w, int h, int fps, int frames, const ClipLook& look,
                bool wantH264) {
    AvOut out;
    const AVCodec* encoder = wantH264 ? avcodec_find_encoder_by_name("libx264") : nullptr;
    if (!encoder) encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!encoder) throw std::runtime_error("no MPEG-4 encoder in libavcodec");
    Check(avformat_alloc_output_context2(&out.format, nullptr, "mp4", path.c_str()), "container");
    AVStream* stream = avformat_new_stream(out.format, nullptr);
    out.codec = avcodec_alloc_context3(encoder);
    if (!stream || !out.codec) throw std::runtime_error("out of memory");
    out.codec->width = w;
    out.codec->height = h;
    out.codec->time_base = AVRational{1, fps};
    out.codec->framerate = AVRational{fps, 1};
    out.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    out.codec->gop_size = fps;
    out.codec->bit_rate = 400000;
    out.codec->thread_count = 1;
    // Has to be set before the encoder opens: the codec's setup data then goes into the container
    // header, where MP4 expects it.
    if (out.format->oformat->flags & AVFMT_GLOBALHEADER) out.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* opts = nullptr;
    // Tests the encoder found, not wantH264, because the fallback above may have chosen MPEG-4,
    // which has no use for these options.
    if (encoder->id == AV_CODEC_ID_H264) {
        av_dict_set(&opts, "preset", "veryfast", 0);
        av_dict_set(&opts, "profile", "baseline", 0);
    }
    // The result is kept so that the dictionary is freed before Check can throw.
    const int opened = avcodec_open2(out.codec, encoder, &opts);
    av_dict_free(&opts);
    Check(opened, "open encoder");
    Check(avcodec_parameters_from_context(stream->codecpar, out.codec), "stream parameters");
    stream->time_base = out.codec->time_base;
    Check(avio_open(&out.format->pb, path.c_str(), AVIO_FLAG_WRITE), "open file");
    Check(avformat_write_header(out.format, nullptr), "header");

    out.frame = av_frame_alloc();
    out.packet = av_packet_alloc();
    out.frame->format = AV_PIX_FMT_YUV420P;
    out.frame->width = w;
    out.frame->height = h;
    Check(av_frame_get_buffer(out.frame, 0), "frame buffer");
    // Cairo's ARGB32 is a native 32-bit word, which lies in memory as B, G, R, A on little-endian
    // machines. The size stays the same; just the pixel format changes.
    out.scaler =
        sws_getContext(w, h, AV_PIX_FMT_BGRA, w, h, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h), cairo_surface_destroy);
    std::unique_ptr<cairo_t, void (*)(cairo_t*)> cr(cairo_create(surface.get()), cairo_destroy);
    for (int i = 0; i < frames; ++i) {
        // The phase stops one step short of 1: with 50 frames the last is 0.98, and the repeat
        // supplies the next step, so no picture shows twice at the seam.
        DrawFrame(cr.get(), w, h, look, static_cast<double>(i) / frames);
        cairo_surface_flush(surface.get());
        const uint8_t* src[1] = {cairo_image_surface_get_data(surface.get())};
        const int srcStride[1] = {cairo_image_surface_get_stride(surface.get())};
        // The encoder may still hold a reference to the last picture; this gives the frame a new
        // buffer in that case, so that sws_scale does not overwrite it.
        Check(av_frame_make_writable(out.frame), "frame");
        sws_scale(out.scaler, src, srcStride, 0, h, out.frame->data, out.frame->linesize);
        out.frame->pts = i;
        Check(avcodec_send_frame(out.codec, out.frame), "encode");
        Drain(out, stream, false);
    }
    // Packets the encoder held back must be written before the trailer, which completes the file's
    // index.
    Drain(out, stream, true);
    Check(av_write_trailer(out.format), "trailer");
}

} // namespace promo_clips

void BakePromoClips(BakeContext& ctx) {
    av_log_set_level(AV_LOG_ERROR); // the encoders' progress lines are not the baker's output
    const Json src = ctx.ReadJson(promo_clips::PROMO_SOURCE);
    const int w = src.at("size").at(0).get<int>(), h = src.at("size").at(1).get<int>();
    const int fps = src.at("fps").get<int>();
    const int frames = fps * src.at("seconds").get<int>();
    Json list = Json::array();
    if (!ctx.checking) std::filesystem::create_directories(ctx.OutPath("Promo"));
    for (const Json& clip : src.at("clips")) {
        const std::string file = clip.at("file").get<std::string>();
        // Built ahead of the checking test, so a bad colour or a missing field fails in the check
        // pass too.
        promo_clips::ClipLook look{promo_clips::ParseHex(clip.at("sky").get<std::string>()),
                                   promo_clips::ParseHex(clip.at("ground").get<std::string>()),
                                   promo_clips::ParseHex(clip.at("body").get<std::string>()),
                                   promo_clips::ParseHex(clip.at("head").get<std::string>()),
                                   clip.at("motion").get<std::string>()};
        list.push_back({{"id", clip.at("id")}, {"file", file}, {"name", clip.at("name")}, {"store", clip.at("store")}});
        if (ctx.checking) continue; // the check pass encodes and writes nothing
        // "codec": "mpeg4" keeps a clip in MPEG-4 Part 2, so both decoders the game accepts have a clip
        promo_clips::EncodeClip(ctx.OutPath("Promo/" + file), w, h, fps, frames, look,
                                clip.value("codec", "h264") == "h264");
    }
    // Reached after the loop is through, so a clip that fails to encode throws before the list is
    // written.
    ctx.WriteJson("Promo/Promo.json", Json{{"version", 1}, {"clips", list}});
}

} // namespace figura::bake
