/*
 * Works out how long a WAV or Ogg Vorbis sound plays without decoding it, and turns JSON clip
 * fields into loaded clips. The path overload of ProbeLength opens the file and passes it to the
 * stream overload, which tests the first 12 bytes. RIFF/WAVE data goes to a walk over the chunk
 * headers; anything else is read whole and must be Ogg. Failures give nullopt, with the reason
 * passed out through Refuse. The field codec does not probe: it asks Assets to resolve and load
 * the path.
 */
#include "engine/audio/AudioClip.h"

#include "engine/assets/LoadContext.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <istream>
#include <vector>

namespace figura::engine {

namespace {

// Built from single bytes, so host byte order and alignment do not matter: 0x44 0xAC gives 0xAC44,
// which is 44100.
uint32_t ReadU16(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t ReadU32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t ReadU64(const unsigned char* p) { return uint64_t(ReadU32(p)) | uint64_t(ReadU32(p + 4)) << 32; }

std::optional<double> Refuse(std::string* why, const char* reason) {
    if (why) *why = reason;
    return std::nullopt;
}

// Reads only chunk headers and the format block, and checks the format block the way the decoder will use
// it: a header that passes here decodes to the length it states. Data cut short of its stated size is read
// as far as it goes.
std::optional<double> WavLength(std::istream& in, uint64_t fileSize, std::string* why, bool whole) {
    bool haveFormat = false;
    uint32_t byteRate = 0;
    // Skips "RIFF", the size field and "WAVE", which the caller has already checked.
    uint64_t pos = 12;
    while (pos + 8 <= fileSize) {
        unsigned char h[8 + 16];
        in.seekg(static_cast<std::streamoff>(pos));
        if (!in.read(reinterpret_cast<char*>(h), 8)) return Refuse(why, "unreadable chunk header");
        const uint32_t size = ReadU32(&h[4]);
        const bool data = std::memcmp(h, "data", 4) == 0;
        // Only the data chunk may overrun the file; its length is settled below. The sum is
        // 64-bit, so a huge stated size cannot wrap past this test.
        if (!data && pos + 8 + size > fileSize) return Refuse(why, "a chunk runs past the end of the file");
        if (std::memcmp(h, "fmt ", 4) == 0) {
            if (size < 16) return Refuse(why, "format block too short");
            if (!in.read(reinterpret_cast<char*>(h + 8), 16)) return Refuse(why, "unreadable format block");
            const uint32_t tag = ReadU16(&h[8]), channels = ReadU16(&h[10]), rate = ReadU32(&h[12]);
            const uint32_t align = ReadU16(&h[20]), bits = ReadU16(&h[22]);
            byteRate = ReadU32(&h[16]);
            if (tag != 1 && tag != 3 && tag != 0xFFFE) return Refuse(why, "not PCM or float samples");
            if (channels < 1 || channels > 8) return Refuse(why, "channel count outside 1 to 8");
            if (rate < 1000 || rate > 384000) return Refuse(why, "sample rate outside 1000 to 384000");
            if (bits != 8 && bits != 16 && bits != 24 && bits != 32 && bits != 64)
                return Refuse(why, "bits per sample not 8, 16, 24, 32 or 64");
            // Two channels of 16 bits need an align of 4, and at 44100 Hz a byte rate of 176400.
            // With the range checks above, this also guarantees that byteRate is not zero when the
            // data branch divides by it.
            if (align != channels * bits / 8 || byteRate != rate * align)
                return Refuse(why, "block size or byte rate disagrees with the format");
            haveFormat = true;
        } else if (data) {
            if (!haveFormat) return Refuse(why, "sample data before the format block");
            const uint64_t avail = fileSize - (pos + 8);
            // the decoder sizes its buffer from the stated length, so it is given only whole files
            if (whole && size > avail) return Refuse(why, "sample data cut short of its stated size");
            const uint64_t bytes = std::min<uint64_t>(size, avail);
            if (bytes == 0) return Refuse(why, "no sample data");
            // 352800 bytes at 176400 bytes per second give 2.0 seconds.
            return double(bytes) / byteRate;
        }
        // RIFF pads odd chunks to an even length, so a size of 5 advances by 8 + 5 + 1 = 14. Each
        // pass seeks to pos, so it does not matter how much of the chunk was read.
        pos += 8 + uint64_t(size) + (size & 1u);
    }
    return Refuse(why, haveFormat ? "no sample data" : "no format block");
}

std::optional<double> OggLength(const std::vector<unsigned char>& d) {
    // sample rate from the Vorbis identification packet, sample count from the last page's granule position
    if (d.size() < 28) return std::nullopt;
    // Byte 26 holds the number of segment table entries, and the first packet follows that table:
    // with one entry it starts at 28. The rate sits 12 bytes into the packet, after the type byte,
    // "vorbis", a 4-byte version and the channel count.
    const size_t first = 27 + d[26];
    if (first + 16 > d.size() || d[first] != 1 || std::memcmp(&d[first + 1], "vorbis", 6) != 0) return std::nullopt;
    const uint32_t rate = ReadU32(&d[first + 12]);
    if (rate == 0) return std::nullopt;
    // Walks backwards so that the last page is found first. The first position tried is size - 15,
    // which keeps the eight granule bytes at pos + 6 inside the buffer; the length check above
    // keeps the subtraction from wrapping.
    for (size_t pos = d.size() - 14; pos-- > 0;) {
        if (std::memcmp(&d[pos], "OggS", 4) != 0) continue;
        const uint64_t granule = ReadU64(&d[pos + 6]);
        // All bits set means that no packet ends on this page, so an earlier page must supply the
        // count. A granule of 96000 at 48000 Hz gives 2 seconds.
        if (granule == ~uint64_t(0)) continue;
        return double(granule) / rate;
    }
    return std::nullopt;
}

} // namespace

std::optional<double> AudioClip::ProbeLength(const std::filesystem::path& file, std::string* why, bool whole) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return Refuse(why, "cannot read the file");
    return ProbeLength(in, why, whole);
}

std::optional<double> AudioClip::ProbeLength(std::istream& in, std::string* why, bool whole) {
    // The size comes from seeking, so the stream must be seekable; a failed tellg returns -1 and
    // is refused below as empty.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size <= 0) return Refuse(why, "empty file");
    // Checked before the Ogg path allocates a buffer of the full file size.
    if (static_cast<uint64_t>(size) > MAX_FILE_BYTES) return Refuse(why, "file larger than 64 MiB");
    unsigned char head[12] = {};
    in.seekg(0);
    const bool haveHead = static_cast<bool>(in.read(reinterpret_cast<char*>(head), std::min<std::streamoff>(size, 12)));
    if (haveHead && size >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(&head[8], "WAVE", 4) == 0)
        return WavLength(in, static_cast<uint64_t>(size), why, whole);
    // Ogg needs its last page: one read of the whole file (a byte-wise copy costs more than the level load)
    std::vector<unsigned char> d(static_cast<size_t>(size));
    // seekg does nothing on a stream in a failed state, so a failed header read has to be cleared
    // first.
    in.clear();
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(d.data()), size)) return Refuse(why, "cannot read the file");
    if (d.size() >= 4 && std::memcmp(d.data(), "OggS", 4) == 0) {
        if (auto length = OggLength(d)) return length;
        return Refuse(why, "damaged Ogg Vorbis headers");
    }
    return Refuse(why, "neither WAV nor Ogg Vorbis");
}

bool FieldCodec<AudioClipPtr>::Read(const Json& j, AudioClipPtr& v, LoadContext& ctx) {
    // Cleared first, so a failed read leaves the field empty instead of keeping an old clip. Null
    // and an empty path both count as a valid choice of no clip.
    v.reset();
    if (j.is_null()) return true;
    if (!j.is_string()) return ctx.Error("expected a sound path"), false;
    const std::string path = j.get<std::string>();
    if (path.empty()) return true;
    if (!ctx.assets) return ctx.Error("sound \"" + path + "\" needs a content folder; plays nothing"), false;
    // Resolved before loading so that a missing file is reported through ctx, which knows the
    // field being read.
    if (!ctx.assets->Resolve(path, {".wav", ".ogg"})) {
        ctx.Error("sound \"" + path + "\" not found; plays nothing");
        return false;
    }
    v = ctx.assets->Load<AudioClip>(path); // a file that fails to decode is logged by the loader
    return v != nullptr;
}

} // namespace figura::engine
