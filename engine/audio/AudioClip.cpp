#include "engine/audio/AudioClip.h"

#include "engine/assets/LoadContext.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace figura::engine {

namespace {

uint32_t ReadU32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t ReadU64(const unsigned char* p) {
    return uint64_t(ReadU32(p)) | uint64_t(ReadU32(p + 4)) << 32;
}

std::optional<double> WavLength(std::ifstream& in, uint64_t fileSize) {
    // RIFF chunks are word aligned; we need fmt's byte rate and the data size, so only chunk headers are read
    uint32_t byteRate = 0;
    uint64_t pos = 12;
    while (pos + 8 <= fileSize) {
        unsigned char h[8 + 16];
        in.seekg(static_cast<std::streamoff>(pos));
        if (!in.read(reinterpret_cast<char*>(h), 8)) return std::nullopt;
        const uint32_t size = ReadU32(&h[4]);
        if (std::memcmp(h, "fmt ", 4) == 0 && size >= 16 && pos + 8 + 16 <= fileSize) {
            if (!in.read(reinterpret_cast<char*>(h + 8), 16)) return std::nullopt;
            byteRate = ReadU32(&h[8 + 8]);
        }
        if (std::memcmp(h, "data", 4) == 0) {
            if (byteRate == 0) return std::nullopt;
            const uint64_t avail = fileSize - (pos + 8);
            return double(std::min<uint64_t>(size, avail)) / byteRate;
        }
        pos += 8 + uint64_t(size) + (size & 1u);
    }
    return std::nullopt;
}

std::optional<double> OggLength(const std::vector<unsigned char>& d) {
    // sample rate from the Vorbis identification packet, sample count from the last page's granule position
    if (d.size() < 28) return std::nullopt;
    const size_t first = 27 + d[26];
    if (first + 16 > d.size() || d[first] != 1 || std::memcmp(&d[first + 1], "vorbis", 6) != 0) return std::nullopt;
    const uint32_t rate = ReadU32(&d[first + 12]);
    if (rate == 0) return std::nullopt;
    for (size_t pos = d.size() - 14; pos-- > 0;) {
        if (std::memcmp(&d[pos], "OggS", 4) != 0) continue;
        const uint64_t granule = ReadU64(&d[pos + 6]);
        if (granule == ~uint64_t(0)) continue;
        return double(granule) / rate;
    }
    return std::nullopt;
}

} // namespace

std::optional<double> AudioClip::ProbeLength(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff size = in.tellg();
    if (size <= 0) return std::nullopt;
    unsigned char head[12] = {};
    in.seekg(0);
    const bool haveHead = static_cast<bool>(in.read(reinterpret_cast<char*>(head), std::min<std::streamoff>(size, 12)));
    if (haveHead && size >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(&head[8], "WAVE", 4) == 0)
        return WavLength(in, static_cast<uint64_t>(size));
    // Ogg needs its last page: one read of the whole file (a byte-wise copy costs more than the level load)
    std::vector<unsigned char> d(static_cast<size_t>(size));
    in.clear();
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(d.data()), size)) return std::nullopt;
    if (d.size() >= 4 && std::memcmp(d.data(), "OggS", 4) == 0) return OggLength(d);
    return std::nullopt;
}

bool FieldCodec<AudioClipPtr>::Read(const Json& j, AudioClipPtr& v, LoadContext& ctx) {
    v.reset();
    if (j.is_null()) return true;
    if (!j.is_string()) return ctx.Error("expected a sound path"), false;
    const std::string path = j.get<std::string>();
    if (path.empty()) return true;
    if (!ctx.assets) return ctx.Error("sound \"" + path + "\" needs a content folder; plays nothing"), false;
    if (!ctx.assets->Resolve(path, {".wav", ".ogg"})) {
        ctx.Error("sound \"" + path + "\" not found; plays nothing");
        return false;
    }
    v = ctx.assets->Load<AudioClip>(path); // a file that fails to decode is logged by the loader
    return v != nullptr;
}

} // namespace figura::engine
