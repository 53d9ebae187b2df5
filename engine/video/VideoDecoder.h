#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace figura::engine {

/// What a video may be before it is decoded at all (files come from the network).
struct VideoLimits {
    int64_t probeBytes = 1 << 20;          ///< bytes read to find the streams
    int64_t analyzeMicroseconds = 2000000; ///< stream time read to find the streams
    int maxWidth = 1920;
    int maxHeight = 1920;
    double maxDurationSeconds = 120.0;
    /// Output frames fit in this box (aspect kept); 0: the video's own size.
    int outMaxWidth = 0;
    int outMaxHeight = 0;
};

/// One decoded picture: RGBA8 rows top first, with its time from the start of the video.
struct VideoFrame {
    double time = 0.0;
    std::vector<uint8_t> rgba;
};

/// Decodes the video stream of an MP4 file (H.264 or MPEG-4 Part 2) frame by frame into RGBA at a fixed
/// output size. Only the MP4 family of containers, those two codecs and plain files are opened; the
/// limits are applied before the first frame. Sound is ignored. One thread at a time.
class VideoDecoder {
public:
    /// Null with `why` set when the file is not a video within the limits.
    static std::unique_ptr<VideoDecoder> Open(const std::filesystem::path& path, const VideoLimits& limits,
                                              std::string* why);
    /// The same from bytes in memory (kept by the decoder); for fuzzing and tests.
    static std::unique_ptr<VideoDecoder> OpenMemory(std::vector<uint8_t> bytes, const VideoLimits& limits,
                                                    std::string* why);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    [[nodiscard]] int Width() const;  ///< output width
    [[nodiscard]] int Height() const; ///< output height
    [[nodiscard]] double FrameSeconds() const;
    [[nodiscard]] const std::string& CodecName() const;

    /// Decodes the next frame; false at the end of the stream or on a decoding error (`why` set then).
    bool Next(VideoFrame& out, std::string* why = nullptr);
    /// Back to the first frame; false when the file cannot seek.
    bool Rewind();

    /// Opens the file and decodes its first frame: what "a playable video" means for a cached file.
    static bool Probe(const std::filesystem::path& path, const VideoLimits& limits, std::string* why);

    struct State;

private:
    explicit VideoDecoder(std::unique_ptr<State> s);
    static std::unique_ptr<VideoDecoder> OpenWith(std::unique_ptr<State> s, const char* url, const VideoLimits& limits,
                                                  std::string* why);
    std::unique_ptr<State> state;
};

} // namespace figura::engine
