#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace figura::engine::test {

/// A scratch content folder, removed with the fixture.
inline std::filesystem::path MakeTempContent() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto dir = std::filesystem::temp_directory_path() /
               ("figura_audio_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "Sounds");
    return dir;
}

/// Little-endian, `bytes` at most 8.
inline void PutLE(std::vector<unsigned char>& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

/// A mono 16-bit sine WAV of `seconds`.
inline void WriteWav(const std::filesystem::path& file, double seconds, int rate = 22050) {
    const auto frames = static_cast<uint32_t>(std::lround(seconds * rate));
    std::vector<unsigned char> d;
    d.insert(d.end(), {'R', 'I', 'F', 'F'});
    PutLE(d, 36 + frames * 2, 4);
    d.insert(d.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLE(d, 16, 4);
    PutLE(d, 1, 2); // PCM
    PutLE(d, 1, 2); // mono
    PutLE(d, static_cast<uint64_t>(rate), 4);
    PutLE(d, static_cast<uint64_t>(rate) * 2, 4);
    PutLE(d, 2, 2);
    PutLE(d, 16, 2);
    d.insert(d.end(), {'d', 'a', 't', 'a'});
    PutLE(d, frames * 2, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        const double s = std::sin(2.0 * 3.14159265358979 * 440.0 * i / rate) * 8000.0;
        PutLE(d, static_cast<uint16_t>(static_cast<int16_t>(s)), 2);
    }
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(d.data()), std::streamsize(d.size()));
}

/// A WAV header as written byte by byte, so tests can damage any field.
struct WavHeader {
    uint32_t tag = 1, channels = 1, rate = 8000, byteRate = 8000, align = 1, bits = 8;
    bool dataFirst = false;
    uint32_t extraChunk = 0; ///< bytes an extra chunk claims (written with 4 real bytes)
    bool noData = false;
};

inline std::vector<unsigned char> WavBytes(const WavHeader& h) {
    std::vector<unsigned char> fmt{'f', 'm', 't', ' '};
    PutLE(fmt, 16, 4);
    PutLE(fmt, h.tag, 2);
    PutLE(fmt, h.channels, 2);
    PutLE(fmt, h.rate, 4);
    PutLE(fmt, h.byteRate, 4);
    PutLE(fmt, h.align, 2);
    PutLE(fmt, h.bits, 2);
    std::vector<unsigned char> data{'d', 'a', 't', 'a'};
    PutLE(data, 800, 4);
    data.insert(data.end(), 800, 0x80);
    std::vector<unsigned char> d{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    if (h.dataFirst) d.insert(d.end(), data.begin(), data.end());
    d.insert(d.end(), fmt.begin(), fmt.end());
    if (h.extraChunk) {
        d.insert(d.end(), {'L', 'I', 'S', 'T'});
        PutLE(d, h.extraChunk, 4);
        d.insert(d.end(), 4, 'x');
    }
    if (!h.dataFirst && !h.noData) d.insert(d.end(), data.begin(), data.end());
    return d;
}

struct DamagedWav {
    const char* name;
    WavHeader header;
    const char* why; ///< a piece of the refusal
};

/// Damaged headers the decoder used to take without a word.
inline std::vector<DamagedWav> DamagedWavs() {
    auto with = [](auto change) {
        WavHeader h;
        change(h);
        return h;
    };
    return {
        {"adpcm", with([](WavHeader& h) { h.tag = 2; }), "not PCM"},
        {"no channels", with([](WavHeader& h) { h.channels = 0; }), "channel count"},
        {"rate zero", with([](WavHeader& h) { h.rate = 0; }), "sample rate"},
        {"odd bits", with([](WavHeader& h) { h.bits = 7; }), "bits per sample"},
        {"byte rate", with([](WavHeader& h) { h.byteRate = 1; }), "byte rate"},
        {"data first", with([](WavHeader& h) { h.dataFirst = true; }), "before the format"},
        {"chunk past end", with([](WavHeader& h) { h.extraChunk = 1u << 30; }), "runs past the end"},
        {"no data", with([](WavHeader& h) { h.noData = true; }), "no sample data"},
    };
}

/// Just enough of an Ogg Vorbis stream for its length: the identification page and a last page whose granule
/// position counts `samples` at `rate`.
inline void WriteOggHeaderOnly(const std::filesystem::path& file, uint32_t rate, uint64_t samples) {
    auto page = [](std::vector<unsigned char>& d, uint64_t granule, const std::vector<unsigned char>& body) {
        d.insert(d.end(), {'O', 'g', 'g', 'S', 0, 0});
        PutLE(d, granule, 8);
        PutLE(d, 1, 4); // serial
        PutLE(d, 0, 4); // sequence
        PutLE(d, 0, 4); // crc (not checked by the probe)
        d.push_back(1);
        d.push_back(static_cast<unsigned char>(body.size()));
        d.insert(d.end(), body.begin(), body.end());
    };
    std::vector<unsigned char> ident{1, 'v', 'o', 'r', 'b', 'i', 's'};
    PutLE(ident, 0, 4); // version
    ident.push_back(2); // channels
    PutLE(ident, rate, 4);
    for (int i = 0; i < 3; ++i) PutLE(ident, 0, 4); // bitrates
    ident.push_back(0xb8);
    ident.push_back(1);
    std::vector<unsigned char> d;
    page(d, 0, ident);
    page(d, samples, std::vector<unsigned char>(20, 0));
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(d.data()), std::streamsize(d.size()));
}

} // namespace figura::engine::test
