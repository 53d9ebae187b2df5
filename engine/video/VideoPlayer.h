#pragma once

#include "engine/video/VideoDecoder.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace figura::engine {

class Texture;

/// Plays a video file into a texture, looping. A worker decodes ahead into a small bounded queue of frames;
/// Update shows the frame due at the player's own clock. With frame waiting on (headless runs) Update waits
/// for the frame that is due, so every run shows the same frames; in a window it never waits and shows the
/// newest frame ready. Sound is not played. Main thread, except the worker.
class VideoPlayer {
public:
    static constexpr size_t QUEUE_FRAMES = 4;

    VideoPlayer();
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    /// Opens the file and decodes nothing yet; false with `why` when it is not a video within the limits.
    /// The texture is made (or kept, when the size is the same) at the output size.
    bool Open(const std::filesystem::path& path, const VideoLimits& limits, std::string* why);
    /// Starts (or restarts) from the first frame.
    void Play();
    /// Stops decoding and forgets the file; the texture keeps its last picture.
    void Stop();
    [[nodiscard]] bool IsPlaying() const { return playing; }
    void SetWaitForFrames(bool wait) { waitForFrames = wait; }

    /// Advances the player's clock by `dt` seconds and shows the frame due.
    void Update(float dt);

    /// The picture; null until a file was opened. Its pixels change as frames are shown.
    [[nodiscard]] const std::shared_ptr<Texture>& GetTexture() const { return texture; }
    [[nodiscard]] int FramesShown() const { return framesShown; }
    /// Set when decoding stopped on an error or found no picture at all; the reason is kept.
    [[nodiscard]] bool Failed() const { return failed; }
    [[nodiscard]] const std::string& FailReason() const { return failReason; }

private:
    void Decode();
    void Join();

    std::unique_ptr<VideoDecoder> decoder;
    std::shared_ptr<Texture> texture;
    std::thread worker;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<VideoFrame> frames; // guarded by mutex
    bool stopWorker = false;       // guarded by mutex
    bool workerDone = false;       // guarded by mutex
    std::string workerError;       // guarded by mutex
    VideoFrame current;
    bool hasCurrent = false;
    bool playing = false;
    bool waitForFrames = false;
    bool failed = false;
    std::string failReason;
    double clock = 0.0;
    int framesShown = 0;
};

} // namespace figura::engine
