#include "engine/render/Texture.h"

#include "engine/core/Log.h"
#include "engine/render/SdlRenderer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace figura::engine::test {
namespace {

namespace fs = std::filesystem;

fs::path TempDir() {
    const fs::path dir = fs::temp_directory_path() / ("figura-texture-" + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir;
}

TEST(Texture, LoadsWhatWasWrittenToTheExactByte) {
    // smooth ramps, noise, flat runs and clear areas, so the writer picks every kind of row filter
    const int w = 67, h = 41;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = px.data() + (static_cast<size_t>(y) * w + x) * 4;
            seed = seed * 1664525u + 1013904223u;
            const int band = y / 10;
            p[0] = static_cast<uint8_t>(band == 0 ? x * 3 : band == 1 ? seed >> 24 : 200);
            p[1] = static_cast<uint8_t>(band == 2 ? (x * y) & 0xFF : y * 6);
            p[2] = static_cast<uint8_t>(band == 3 ? (x + y) * 5 : 40);
            p[3] = static_cast<uint8_t>(x % 9 == 0 ? 0 : band == 1 ? 128 + (seed >> 25) : 255);
        }
    const fs::path file = TempDir() / "rows.png";
    ASSERT_TRUE(WritePng(file, px, {w, h}));
    auto t = Texture::LoadFile(file);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Width(), w);
    EXPECT_EQ(t->Height(), h);
    EXPECT_TRUE(t->Pixels().size() == px.size() && std::equal(px.begin(), px.end(), t->Pixels().begin()));
    fs::remove_all(file.parent_path());
}

TEST(Texture, SharedDecodedFilesHandOutOwnCopiesAndNoticeAChangedFile) {
    const fs::path dir = TempDir();
    const fs::path file = dir / "shared.png";
    const std::vector<uint8_t> grey(8 * 8 * 4, 120), red = [] {
        std::vector<uint8_t> px(8 * 8 * 4, 255);
        for (size_t i = 1; i < px.size(); i += 4) px[i] = px[i + 1] = 0;
        return px;
    }();
    ASSERT_TRUE(WritePng(file, grey, {8, 8}));
    Texture::ShareDecodedFiles(true);
    auto first = Texture::LoadFile(file);
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->SetPixels(red));
    auto second = Texture::LoadFile(file);
    ASSERT_TRUE(second);
    EXPECT_NE(first->Id(), second->Id());
    EXPECT_TRUE(std::equal(grey.begin(), grey.end(), second->Pixels().begin())) << "saw another load's change";

    // same path, other bytes: a new modification time or size means a new decode
    ASSERT_TRUE(WritePng(file, std::vector<uint8_t>(16 * 8 * 4, 30), {16, 8}));
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(2));
    auto changed = Texture::LoadFile(file);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->Width(), 16);
    EXPECT_EQ(changed->Pixels()[0], 30);
    Texture::ShareDecodedFiles(false);
    fs::remove_all(dir);
}

TEST(Texture, BrokenPicturesFailWithALogLine) {
    std::vector<uint8_t> px(16 * 16 * 4, 200);
    const fs::path dir = TempDir();
    ASSERT_TRUE(WritePng(dir / "whole.png", px, {16, 16}));
    std::ifstream in(dir / "whole.png", std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    // cut inside the pixel data, and a header claiming more rows than the data holds
    std::ofstream(dir / "cut.png", std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
    std::vector<char> tall = bytes;
    tall[8 + 8 + 7] = 64; // IHDR height, low byte
    std::ofstream(dir / "tall.png", std::ios::binary).write(tall.data(), static_cast<std::streamsize>(tall.size()));
    for (const char* name : {"cut.png", "tall.png"}) {
        LogCapture log;
        EXPECT_FALSE(Texture::LoadFile(dir / name)) << name;
        EXPECT_TRUE(log.Contains("cannot read image")) << name;
    }
    fs::remove_all(dir);
}

TEST(Texture, BackendsCanTellWhenATextureIsGone) {
    // the renderer drops its copy of a picture once the picture itself is gone (a level's atlases)
    auto t = Texture::FromPixels(2, 2, std::vector<uint8_t>(16, 255));
    ASSERT_TRUE(t);
    const uint64_t id = t->Id();
    EXPECT_TRUE(Texture::IsAlive(id));
    t.reset();
    EXPECT_FALSE(Texture::IsAlive(id));
}

std::vector<char> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A chunk declaring 0x7fffffff bytes made the image library wait minutes for bytes that never come.
TEST(Texture, ChunkSizesAreCheckedAgainstTheFileBeforeDecoding) {
    std::vector<uint8_t> px(16 * 16 * 4, 90);
    const fs::path dir = TempDir();
    ASSERT_TRUE(WritePng(dir / "whole.png", px, {16, 16}));
    const std::vector<char> whole = ReadAll(dir / "whole.png");
    // after the signature and header, a text chunk claiming 0x7fffffff bytes
    static constexpr char HUGE_CHUNK[] = {'\x7f', '\xff', '\xff', '\xff', 't', 'E', 'X', 't', 'a', 'b', 'c', 'd'};
    {
        std::ofstream huge(dir / "huge.png", std::ios::binary);
        huge.write(whole.data(), 33);
        huge.write(HUGE_CHUNK, sizeof HUGE_CHUNK);
        huge.write(whole.data() + 33, static_cast<std::streamsize>(whole.size() - 33));
    }
    std::vector<char> wide = whole;
    wide[16] = 0x7f; // IHDR width, top byte
    std::ofstream(dir / "wide.png", std::ios::binary).write(wide.data(), static_cast<std::streamsize>(wide.size()));
    std::ofstream(dir / "text.png") << "GIF89a, not a PNG";
    struct Case {
        const char* file;
        const char* why;
    };
    for (const Case& c :
         {Case{"huge.png", "runs past the end"}, Case{"wide.png", "image size"}, Case{"text.png", "not a PNG"}}) {
        LogCapture log;
        EXPECT_FALSE(Texture::LoadFile(dir / c.file)) << c.file;
        EXPECT_EQ(log.Count(c.why), 1u) << c.file;
    }
    fs::remove_all(dir);
}

// The write of a picture can fail at the close (a full disk); it was reported as saved.
TEST(Texture, FailedPictureWriteIsReportedAsFailed) {
    std::vector<uint8_t> px(8 * 8 * 4, 255);
    LogCapture log;
    EXPECT_FALSE(WritePng("/dev/full", px, {8, 8}));
    EXPECT_FALSE(WritePng(TempDir() / "no" / "such" / "folder.png", px, {8, 8}));
    EXPECT_EQ(log.Count("cannot write"), 2u);
    fs::remove_all(TempDir());
}

} // namespace
} // namespace figura::engine::test
