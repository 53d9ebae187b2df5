/*
 * Tests the path from loading the video library on demand, through decoding single frames, to
 * timed playback into a texture. The decoder tests open baked clips from disk or from memory, with
 * limits that either shrink the output or refuse the input, and read frames until none are left.
 * The player test advances time by hand and counts the frames shown. Failures come back as an
 * empty result or false with a reason string, which the assertions print.
 */
#include "engine/video/VideoDecoder.h"

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/video/VideoModule.h"
#include "engine/video/VideoPlayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace figura::engine {
namespace {

const std::filesystem::path CLIP = std::filesystem::path(FIGURA_DATA_DIR) / "Promo" / "promo3.mp4";

std::vector<uint8_t> ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Looks for the name as a substring of the process's memory map, which Linux lists in this file.
// If the file cannot be read the text stays empty and a library name is reported as not mapped.
bool Mapped(std::string_view library) {
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find(library) != std::string::npos;
}

TEST(VideoModule, FFmpegIsMappedOnlyOnceAVideoIsOpened) {
    // each test runs in a process of its own under ctest; run with others, an earlier test may have loaded it
    if (!Mapped(video_module::FILE_NAME)) {
        EXPECT_FALSE(Mapped("libavcodec")) << "the program links FFmpeg itself";
    }
    std::string why;
    auto d = VideoDecoder::Open(CLIP, {}, &why);
    ASSERT_TRUE(d) << why;
    EXPECT_TRUE(Mapped(video_module::FILE_NAME));
    EXPECT_TRUE(Mapped("libavcodec"));
    // Loading again after the clip was opened must give the table already in use, not a second
    // one.
    EXPECT_EQ(video_module::Api(), video_module::Load(video_module::Places(), &why)) << why;
}

TEST(VideoModule, AMissingOrBrokenModuleGivesOneLineAndNoTable) {
    const auto dir = std::filesystem::path(testing::TempDir()) / "video-module";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "broken");
    std::ofstream(dir / "broken" / video_module::FILE_NAME) << "not a library";
    // The first path does not exist and the second is a text file under the library's name, so
    // both finding and loading can fail.
    for (const auto& place : {dir / video_module::FILE_NAME, dir / "broken" / video_module::FILE_NAME}) {
        SCOPED_TRACE(place.string());
        LogCapture log;
        EXPECT_EQ(video_module::LoadOrLog({place}), nullptr);
        EXPECT_EQ(log.Count("promotion videos are unavailable"), 1u);
        EXPECT_TRUE(log.Contains(place.string()));
    }
    std::filesystem::remove_all(dir);
}

TEST(VideoDecoder, DecodesTheBakedClipFrameByFrameAndRewinds) {
    // The clip is 320x180, so fitting it into 160x160 halves both sides to 160x90 and keeps its
    // shape.
    VideoLimits limits;
    limits.outMaxWidth = 160;
    limits.outMaxHeight = 160;
    std::string why;
    auto d = VideoDecoder::Open(CLIP, limits, &why);
    ASSERT_TRUE(d) << why;
    EXPECT_EQ(d->Width(), 160);
    EXPECT_EQ(d->Height(), 90);
    VideoFrame first, frame;
    ASSERT_TRUE(d->Next(first));
    // Starts at 1 because the first frame was already taken above.
    int count = 1;
    while (d->Next(frame)) ++count;
    EXPECT_EQ(count, 48); // 2 s at 24 fps
    EXPECT_NE(first.rgba, frame.rgba);
    ASSERT_TRUE(d->Rewind());
    ASSERT_TRUE(d->Next(frame));
    // Rewinding after the end must bring back the first frame byte for byte.
    EXPECT_EQ(frame.rgba, first.rgba);
}

TEST(VideoDecoder, ReadsBothCodecsOfTheBakedClips) {
    struct Case {
        const char* file;
        const char* codec;
    };
    for (const Case c : {Case{"promo3.mp4", "h264"}, Case{"promo7.mp4", "mpeg4"}}) {
        std::string why;
        auto d = VideoDecoder::Open(CLIP.parent_path() / c.file, {}, &why);
        ASSERT_TRUE(d) << c.file << ": " << why;
        EXPECT_EQ(d->CodecName(), c.codec);
        VideoFrame f;
        EXPECT_TRUE(d->Next(f)) << c.file;
        EXPECT_EQ(f.rgba.size(), 320u * 180u * 4u);
    }
}

TEST(VideoDecoder, RefusesWhatIsNotAVideoWithinTheLimits) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        VideoLimits limits;
    };
    std::vector<uint8_t> clip = ReadAll(CLIP);
    // Keeps the first eighth of the bytes, so the start of the file is genuine and only the rest
    // is cut off.
    std::vector<uint8_t> half(clip.begin(), clip.begin() + static_cast<long>(clip.size() / 8));
    VideoLimits small;
    small.maxWidth = 100;
    VideoLimits shortOnly;
    shortOnly.maxDurationSeconds = 1.0;
    const Case cases[] = {
        {"empty", {}, {}},
        {"garbage", std::vector<uint8_t>(4096, 'z'), {}},
        {"the first eighth of a clip", half, {}},
        {"wider than allowed", clip, small},
        {"longer than allowed", clip, shortOnly},
    };
    for (const Case& c : cases) {
        std::string why;
        auto d = VideoDecoder::OpenMemory(c.bytes, c.limits, &why);
        VideoFrame f;
        // Damaged input may be refused on opening or only when the first frame is read; either
        // counts. A reason is required only in the first case.
        const bool plays = d && d->Next(f);
        EXPECT_FALSE(plays) << c.what;
        if (!d) {
            EXPECT_FALSE(why.empty()) << c.what;
        }
    }
    std::string why;
    // The counter-check: the same bytes open under default limits, so the refusals of the whole
    // clip above came from the limits.
    EXPECT_TRUE(VideoDecoder::OpenMemory(clip, {}, &why)) << why;
}

TEST(VideoPlayer, FrameExactPlaybackShowsTheFrameDueAndLoops) {
    VideoPlayer player;
    player.SetWaitForFrames(true);
    VideoLimits limits;
    limits.outMaxWidth = 64;
    limits.outMaxHeight = 64;
    std::string why;
    ASSERT_TRUE(player.Open(CLIP, limits, &why)) << why;
    player.Play();
    // A step of zero time already shows the first frame, so there is a texture to copy and the
    // count starts at 1.
    player.Update(0.0f);
    const std::vector<uint8_t> start(player.GetTexture()->Pixels().begin(), player.GetTexture()->Pixels().end());
    for (int i = 0; i < 30; ++i) player.Update(1.0f / 60.0f); // half a second: 12 more frames
    // Half a second at 24 fps is 12 frames, plus the first one.
    EXPECT_EQ(player.FramesShown(), 13);
    const std::vector<uint8_t> later(player.GetTexture()->Pixels().begin(), player.GetTexture()->Pixels().end());
    EXPECT_NE(start, later);
    for (int i = 0; i < 120; ++i) player.Update(1.0f / 60.0f); // past the end: it loops
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_FALSE(player.Failed());
    // By now 2.5 s have passed: 60 frames plus the first. The clip has only 48, so the count runs
    // on across the loop.
    EXPECT_EQ(player.FramesShown(), 61);
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
}

} // namespace
} // namespace figura::engine
