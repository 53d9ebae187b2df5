/*
 * Decodes a looping video on a worker thread into a bounded queue, from which Update copies the
 * due frame to a texture. Open prepares the decoder and texture, Play rewinds and starts the
 * worker, and Stop or the destructor ends it. The mutex guards the queue and the worker's flags.
 * The main thread rewinds or replaces the decoder only after Join, since the worker uses it
 * without the lock.
 */
#include "engine/video/VideoPlayer.h"

#include "engine/render/Texture.h"

namespace figura::engine {

VideoPlayer::VideoPlayer() = default;

VideoPlayer::~VideoPlayer() { Join(); }

void VideoPlayer::Join() {
    {
        std::lock_guard lock(mutex);
        // Set under the lock, so a worker about to sleep on a full queue cannot miss the wake-up.
        stopWorker = true;
    }
    changed.notify_all();
    if (worker.joinable()) worker.join();
    std::lock_guard lock(mutex);
    frames.clear();
    stopWorker = false;
    workerDone = false;
    workerError.clear();
}

bool VideoPlayer::Open(const std::filesystem::path& path, const VideoLimits& limits, std::string* why) {
    Stop();
    decoder = VideoDecoder::Open(path, limits, why);
    if (!decoder) return false;
    const int w = decoder->Width(), h = decoder->Height();
    if (!texture || texture->Width() != w || texture->Height() != h)
        texture = std::make_shared<Texture>(w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 0), "video");
    failed = false;
    failReason.clear();
    return true;
}

void VideoPlayer::Play() {
    if (!decoder) return;
    Join();
    if (!decoder->Rewind()) {
        failed = true;
        failReason = "cannot go back to the start";
        return;
    }
    clock = 0.0;
    hasCurrent = false;
    framesShown = 0;
    playing = true;
    worker = std::thread([this] { Decode(); });
}

void VideoPlayer::Stop() {
    Join();
    playing = false;
    hasCurrent = false;
    decoder.reset();
}

// Worker: frames carry a time that keeps growing across loops, so the main thread never rewinds its clock.
void VideoPlayer::Decode() {
    double loopStart = 0.0;
    double lastTime = -1.0;
    int framesThisLoop = 0;
    while (true) {
        VideoFrame frame;
        std::string why;
        if (!decoder->Next(frame, &why)) {
            // A pass with no frames ends the worker; rewinding again would loop forever.
            if (!why.empty() || framesThisLoop == 0 || !decoder->Rewind()) {
                std::lock_guard lock(mutex);
                workerDone = true;
                workerError = !why.empty() ? why : framesThisLoop == 0 ? "no picture in the video" : "cannot loop";
                changed.notify_all();
                return;
            }
            // With 0.04 s frames and a last frame at 0.96, the next pass starts at 1.00.
            loopStart = lastTime + decoder->FrameSeconds();
            framesThisLoop = 0;
            continue;
        }
        frame.time += loopStart;
        if (frame.time <= lastTime) frame.time = lastTime + decoder->FrameSeconds() * 0.5; // keep time growing
        lastTime = frame.time;
        ++framesThisLoop;
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return stopWorker || frames.size() < QUEUE_FRAMES; });
        if (stopWorker) return;
        frames.push_back(std::move(frame));
        changed.notify_all();
    }
}

void VideoPlayer::Update(float dt) {
    if (!playing) return;
    if (dt > 0.0f) clock += dt;
    bool shown = false;
    {
        std::unique_lock lock(mutex);
        while (true) {
            // The first frame is taken whatever its time. After that, late frames are skipped: at
            // clock 0.10 with 0.04, 0.08 and 0.12 queued, 0.08 is shown and 0.12 stays.
            if (!frames.empty() && (!hasCurrent || frames.front().time <= clock)) {
                current = std::move(frames.front());
                frames.pop_front();
                hasCurrent = true;
                shown = true;
                changed.notify_all();
                continue;
            }
            // The current frame's time is used up; the small margin absorbs rounding in the summed
            // clock.
            const bool due = !hasCurrent || current.time + decoder->FrameSeconds() <= clock + 1e-9;
            if (frames.empty() && due && waitForFrames && !workerDone) {
                changed.wait(lock, [this] { return !frames.empty() || workerDone; });
                continue;
            }
            break;
        }
        // An error counts only once the queue is empty, so frames decoded before it are still
        // shown.
        if (workerDone && frames.empty() && !workerError.empty()) {
            failed = true;
            failReason = workerError;
        }
    }
    if (failed) playing = false;
    if (shown && texture) {
        texture->SetPixels(current.rgba);
        ++framesShown;
    }
}

} // namespace figura::engine
