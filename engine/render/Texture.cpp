/*
 * Turns PNG files, PNG bytes or raw pixels into RGBA8 textures and tracks the ids of those still
 * alive. LoadFile may answer from a process-wide store of decoded pixels; otherwise ReadAndDecode
 * reads the file and hands it to LoadBytes. That checks the chunk list first, tries the libdeflate
 * decoder, and falls back to SDL_image for what that one declines. A failed load logs a line and
 * returns null. The live ids and the stored files each have their own mutex, while a texture's
 * pixels and version have none.
 */
#include "engine/render/Texture.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <libdeflate.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace figura::engine {

namespace {

// Ids count up from 1 and are not reused, so an upload cached under a dead texture's id cannot be
// taken for a newer texture's.
uint64_t NextTextureId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

// ids of the textures alive now; textures may be made off the main thread (decoders), hence the lock
struct LiveIds {
    std::mutex mutex;
    std::unordered_set<uint64_t> ids;
};
LiveIds& Live() {
    static LiveIds live;
    return live;
}

uint64_t RegisterTextureId() {
    const uint64_t id = NextTextureId();
    LiveIds& live = Live();
    const std::lock_guard lock(live.mutex);
    live.ids.insert(id);
    return id;
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Each byte is widened before its shift, so the top one cannot run into an int's sign bit. The
// bytes 00 00 01 00 read as 256.
uint32_t ReadBe32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Undoes one row's PNG filter into `out`, `prev` being the row above (unfiltered) or null; BPP bytes a pixel.
// The first pixel has no left neighbour; the rest run without per-byte checks.
template <size_t BPP> void Unfilter(uint8_t filter, const uint8_t* in, uint8_t* out, const uint8_t* prev, size_t n) {
    // Stands in for the row above the first one, so filters that look up need no special case. Its
    // 16384 * 4 bytes are the longest RGBA row MAX_SIDE permits; raising that limit means growing
    // this too.
    static const std::vector<uint8_t> NO_ROW(16384 * 4, 0);
    if (!prev) prev = NO_ROW.data();
#if defined(__SSE2__)
    // RGBA rows: the left-neighbour filters go a whole pixel per step instead of a byte
    if constexpr (BPP == 4) {
        if (filter == 1 || filter == 3 || filter == 4) {
            // Copies through memcpy because pixels need not be aligned: the input starts one byte
            // after the row's filter byte.
            auto load = [](const uint8_t* p) {
                int v;
                std::memcpy(&v, p, 4);
                return _mm_cvtsi32_si128(v);
            };
            auto store = [](uint8_t* p, __m128i r) {
                const int v = _mm_cvtsi128_si32(r);
                std::memcpy(p, &v, 4);
            };
            const __m128i zero = _mm_setzero_si128();
            __m128i a = zero;
            if (filter == 1) {
                // Each pixel needs the finished one to its left, which `a` carries, so the steps
                // cannot be merged. n is a multiple of 4 here, which keeps the last load inside
                // the row.
                for (size_t i = 0; i < n; i += 4) {
                    a = _mm_add_epi8(a, load(in + i));
                    store(out + i, a);
                }
            } else if (filter == 3) {
                const __m128i one = _mm_set1_epi8(1);
                for (size_t i = 0; i < n; i += 4) {
                    // With a = 3 and b = 4 the rounded average is 4 and the differing low bit is
                    // 1, giving 3.
                    const __m128i b = load(prev + i);
                    // floor((a + b) / 2): the rounded-up average less the dropped low bit
                    const __m128i avg = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
                    a = _mm_add_epi8(load(in + i), avg);
                    store(out + i, a);
                }
            } else {
                const __m128i low = _mm_set1_epi16(0xFF);
                // SSE2 has no 16-bit absolute value, so the larger of v and -v is taken.
                auto abs16 = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
                auto pick = [](__m128i m, __m128i yes, __m128i no) {
                    return _mm_or_si128(_mm_and_si128(m, yes), _mm_andnot_si128(m, no));
                };
                // `c` is the pixel above and to the left. Starting `a` and `c` at zero makes the
                // first prediction come out as `b`, the same result as the scalar code's separate
                // first-pixel loop.
                __m128i c = zero;
                for (size_t i = 0; i < n; i += 4) {
                    const __m128i b = _mm_unpacklo_epi8(load(prev + i), zero);
                    const __m128i x = _mm_unpacklo_epi8(load(in + i), zero);
                    // Bytes are widened to 16 bits because these differences are signed and their
                    // sum can reach 510 either way.
                    const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
                    const __m128i pa = abs16(bc), pb = abs16(ac), pc = abs16(_mm_add_epi16(bc, ac));
                    __m128i pred = pick(_mm_cmplt_epi16(pb, pa), b, a);
                    const __m128i best = _mm_min_epi16(pa, pb);
                    pred = pick(_mm_cmplt_epi16(pc, best), c, pred);
                    // The mask wraps the sum modulo 256 before packing, which would otherwise
                    // clamp it: 200 + 100 must give 44, not 255.
                    a = _mm_and_si128(_mm_add_epi16(x, pred), low);
                    store(out + i, _mm_packus_epi16(a, a));
                    c = b;
                }
            }
            return;
        }
    }
#endif
    switch (filter) {
    // Must be memmove: for RGBA the input and output overlap in one buffer.
    case 0: std::memmove(out, in, n); break;
    case 1:
        std::memmove(out, in, BPP);
        for (size_t i = BPP; i < n; ++i) out[i] = static_cast<uint8_t>(in[i] + out[i - BPP]);
        break;
    case 2:
        for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(in[i] + prev[i]);
        break;
    case 3:
        for (size_t i = 0; i < BPP; ++i) out[i] = static_cast<uint8_t>(in[i] + (prev[i] >> 1));
        // The sum is formed as int, so it keeps its ninth bit: 200 and 101 average to 150.
        for (size_t i = BPP; i < n; ++i) out[i] = static_cast<uint8_t>(in[i] + ((out[i - BPP] + prev[i]) >> 1));
        break;
    default: // Paeth
        for (size_t i = 0; i < BPP; ++i) out[i] = static_cast<uint8_t>(in[i] + prev[i]);
        for (size_t i = BPP; i < n; i += BPP)
            for (size_t k = 0; k < BPP; ++k) {
                // For a = 10, b = 20, c = 12 the distances are pa = 8, pb = 2, pc = 6, so b is the
                // prediction.
                const int a = out[i + k - BPP], b = prev[i + k], c = prev[i + k - BPP];
                const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                // a unless b or c is nearer; ties keep the earlier, as the format says (and without branches)
                int pred = a, best = pa;
                // `pred` is updated before `best` because both compare against the old `best`.
                pred = pb < best ? b : pred;
                best = pb < best ? pb : best;
                pred = pc < best ? c : pred;
                out[i + k] = static_cast<uint8_t>(in[i + k] + pred);
            }
        break;
    }
}

// The baker's own PNGs (8-bit RGBA or RGB, not interlaced) decode here: libdeflate inflates several times
// faster than the zlib behind SDL_image, which made picture decoding most of a level load. Anything else
// (palettes, 16 bits, interlacing, transparency keys) gives nullopt and goes to SDL_image.
constexpr uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint32_t MAX_SIDE = 16384;
// Bounds memory apart from the side limit: 16384 x 4096 is exactly this many pixels and passes,
// while 16384 x 16384 is refused.
constexpr uint64_t MAX_PIXELS = 64ull << 20;

// Walks the chunk list before any decoder sees the file: every chunk must fit in what is left of the file
// (a declared length beyond it made the image library wait for bytes that never come), the header must come
// first with a size the game can hold, and the image must end. Returns the reason of a refusal, else null.
const char* CheckPngChunks(std::span<const uint8_t> file) {
    if (file.size() < 8 || std::memcmp(file.data(), PNG_SIGNATURE, 8) != 0) return "not a PNG image";
    bool haveData = false;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, hence the 12. The
    // loop condition guarantees those 12 bytes exist, so the subtraction in the length test cannot
    // wrap below zero.
    for (size_t pos = 8; pos + 12 <= file.size();) {
        const uint32_t length = ReadBe32(&file[pos]);
        if (length > file.size() - pos - 12) return "a chunk runs past the end of the file";
        const uint8_t* type = &file[pos + 4];
        const uint8_t* data = &file[pos + 8];
        const bool header = std::memcmp(type, "IHDR", 4) == 0;
        // One comparison covers both faults: a first chunk that is not the header, and a header
        // anywhere later.
        if ((pos == 8) != header) return "the header chunk is missing or repeated";
        if (header) {
            if (length != 13) return "damaged header chunk";
            const uint32_t width = ReadBe32(data), height = ReadBe32(data + 4);
            if (width == 0 || height == 0 || width > MAX_SIDE || height > MAX_SIDE ||
                uint64_t(width) * height > MAX_PIXELS)
                return "image size outside what the game loads";
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            haveData = true;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            // Bytes after the end chunk are not looked at.
            return haveData ? nullptr : "no image data";
        }
        pos += 12 + length;
    }
    return "the image has no end chunk";
}

// Returning nullopt is not an error and logs nothing; LoadBytes then gives the same untouched
// bytes to SDL_image, which has the last word.
std::optional<Decoded> DecodeSimplePng(std::span<const uint8_t> file) {
    // 8 signature bytes plus 25 for the header chunk, which is 13 bytes of data and 12 around it.
    if (file.size() < 8 + 25) return std::nullopt;
    if (std::memcmp(file.data(), PNG_SIGNATURE, 8) != 0) return std::nullopt;
    uint32_t width = 0, height = 0;
    size_t bpp = 0;
    std::vector<uint8_t> idat;
    bool ended = false;
    for (size_t pos = 8; pos + 12 <= file.size();) {
        const uint32_t length = ReadBe32(&file[pos]);
        if (length > file.size() - pos - 12) return std::nullopt;
        const uint8_t* type = &file[pos + 4];
        const uint8_t* data = &file[pos + 8];
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (length < 13) return std::nullopt;
            width = ReadBe32(data);
            height = ReadBe32(data + 4);
            const uint8_t depth = data[8], colour = data[9];
            if (depth != 8 || (colour != 6 && colour != 2) || data[10] != 0 || data[11] != 0 || data[12] != 0)
                return std::nullopt;
            bpp = colour == 6 ? 4 : 3;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // The compressed stream may be split between chunks at any byte, so the pieces are
            // joined before inflating.
            idat.insert(idat.end(), data, data + length);
        } else if (std::memcmp(type, "tRNS", 4) == 0 || std::memcmp(type, "PLTE", 4) == 0) {
            return std::nullopt;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
            break;
        }
        pos += 12 + length;
    }
    if (!ended || bpp == 0 || width == 0 || height == 0 || width > MAX_SIDE || height > MAX_SIDE ||
        uint64_t(width) * height > MAX_PIXELS || idat.empty())
        return std::nullopt;
    // The test below runs before the big allocation. A 16384 x 4096 RGBA image needs 65537 * 4096
    // = 268439552 bytes, so under 260115 bytes of compressed data cannot fill it.
    const size_t stride = width * bpp;
    // the pixels must fit in what the compressed data can give (deflate packs at most about 1032:1)
    if ((stride + 1) * height / 1032 > idat.size()) return std::nullopt;
    // RGBA rows are unfiltered in place, each moved left over the filter bytes before it: fresh memory is
    // costly to touch, so one buffer serves as inflate output and pixels
    std::vector<uint8_t> raw((stride + 1) * height);
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    if (!inflater) return std::nullopt;
    // without an actual-size out parameter the stream must fill the rows exactly
    const libdeflate_result r =
        libdeflate_zlib_decompress(inflater, idat.data(), idat.size(), raw.data(), raw.size(), nullptr);
    libdeflate_free_decompressor(inflater);
    if (r != LIBDEFLATE_SUCCESS) return std::nullopt;
    Decoded d;
    d.width = static_cast<int>(width);
    d.height = static_cast<int>(height);
    if (bpp == 4) {
        for (size_t y = 0; y < height; ++y) {
            const uint8_t* row = &raw[y * (stride + 1)];
            if (row[0] > 4) return std::nullopt;
            uint8_t* out = &raw[y * stride];
            // each byte is read before the write that lands on it (out trails row + 1 by y + 1 bytes)
            Unfilter<4>(row[0], row + 1, out, y > 0 ? out - stride : nullptr, stride);
        }
        // Closing the gaps leaves one spare byte per row at the end: a 2 x 2 image inflates to 18
        // bytes and keeps 16.
        raw.resize(stride * height);
        d.rgba = std::move(raw);
        return d;
    }
    d.rgba.resize(static_cast<size_t>(width) * height * 4);
    // Holds just the current and the previous unfiltered row, swapping places by parity: row 3 is
    // written to the second half and reads row 2 from the first. The filters need 3-byte pixels,
    // so expansion to RGBA comes after.
    std::vector<uint8_t> rgbRows(stride * 2);
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* row = &raw[y * (stride + 1)];
        if (row[0] > 4) return std::nullopt;
        uint8_t* out = &rgbRows[(y % 2) * stride];
        Unfilter<3>(row[0], row + 1, out, y > 0 ? &rgbRows[((y + 1) % 2) * stride] : nullptr, stride);
        uint8_t* px = &d.rgba[y * width * 4];
        for (size_t x = 0; x < width; ++x) {
            px[x * 4] = out[x * 3];
            px[x * 4 + 1] = out[x * 3 + 1];
            px[x * 4 + 2] = out[x * 3 + 2];
            px[x * 4 + 3] = 255;
        }
    }
    return d;
}

} // namespace

// Inside the initialisers the names mean the parameters, so the moves take from those. Sizes are
// not checked here; callers must pass width * height * 4 bytes.
Texture::Texture(int width, int height, std::vector<uint8_t> rgba, std::string name)
    : width(width), height(height), rgba(std::move(rgba)), name(std::move(name)), id(RegisterTextureId()) {}

Texture::~Texture() {
    LiveIds& live = Live();
    const std::lock_guard lock(live.mutex);
    live.ids.erase(id);
}

// A true answer can go stale at once unless the caller itself holds the texture.
bool Texture::IsAlive(uint64_t id) {
    LiveIds& live = Live();
    const std::lock_guard lock(live.mutex);
    return live.ids.contains(id);
}

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, std::span<const uint8_t> rgba, std::string name) {
    // The factors are widened before multiplying, so large sides do not overflow int. A 2 x 3
    // image needs 24 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        Log::Error("texture \"{}\": {}x{} needs {} bytes of RGBA, got {}; skipped", name, width, height,
                   static_cast<long long>(width) * height * 4, rgba.size());
        return nullptr;
    }
    return std::make_shared<Texture>(width, height, std::vector<uint8_t>(rgba.begin(), rgba.end()), std::move(name));
}

namespace {

// Size and write time are the stamp that tells whether the stored pixels still match the file on
// disk.
struct DecodedFile {
    uintmax_t size = 0;
    std::filesystem::file_time_type written;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// `bytes` is the sum of the pixel sizes in `files` and must change with them under the mutex. `on`
// is atomic because LoadFile first reads it without the lock.
struct DecodedFiles {
    static constexpr size_t MAX_BYTES = size_t{512} << 20; // beyond it, later files are decoded each time
    std::mutex mutex;
    std::atomic<bool> on = false;
    size_t bytes = 0;
    std::unordered_map<std::string, DecodedFile> files;
};

DecodedFiles& SharedFiles() {
    static DecodedFiles shared;
    return shared;
}

std::shared_ptr<Texture> ReadAndDecode(const std::filesystem::path& path);

} // namespace

void Texture::ShareDecodedFiles(bool on) {
    DecodedFiles& shared = SharedFiles();
    const std::lock_guard lock(shared.mutex);
    // Changed under the lock, so a load still decoding sees the new value before it stores
    // anything, and the cleared map stays empty.
    shared.on = on;
    if (!on) {
        shared.files.clear();
        shared.bytes = 0;
    }
}

std::shared_ptr<Texture> Texture::LoadFile(const std::filesystem::path& path) {
    DecodedFiles& shared = SharedFiles();
    if (!shared.on) return ReadAndDecode(path);
    std::error_code sizeError, timeError;
    // The stamp is taken before the file is read. If the file changes in between, the entry
    // carries the old stamp and a later load decodes again.
    const uintmax_t size = std::filesystem::file_size(path, sizeError);
    const auto written = std::filesystem::last_write_time(path, timeError);
    if (sizeError || timeError) return ReadAndDecode(path);
    // Normalising is purely textual: "a/../b.png" and "b.png" share an entry, but a relative and
    // an absolute path do not.
    const std::string key = path.lexically_normal().string();
    {
        const std::lock_guard lock(shared.mutex);
        // A hit copies the stored pixels, since SetPixels overwrites a texture's own buffer in
        // place.
        const auto it = shared.files.find(key);
        if (it != shared.files.end() && it->second.size == size && it->second.written == written)
            return std::make_shared<Texture>(it->second.width, it->second.height, it->second.rgba,
                                             path.filename().string());
    }
    // Decoding runs without the lock so other loads are not held up. Two threads may decode the
    // same file; the later one replaces the entry.
    auto decoded = ReadAndDecode(path);
    if (!decoded) return decoded;
    const std::lock_guard lock(shared.mutex);
    // Sharing may have been switched off during the decode.
    if (!shared.on) return decoded;
    if (const auto it = shared.files.find(key); it != shared.files.end()) {
        // The old entry's bytes are given back before the limit is tested, so a replacement is not
        // counted twice.
        shared.bytes -= it->second.rgba.size();
        shared.files.erase(it);
    }
    const std::span<const uint8_t> px = decoded->Pixels();
    if (shared.bytes + px.size() <= DecodedFiles::MAX_BYTES) {
        shared.bytes += px.size();
        shared.files.emplace(key, DecodedFile{size, written, decoded->Width(), decoded->Height(),
                                              std::vector<uint8_t>(px.begin(), px.end())});
    }
    return decoded;
}

namespace {

std::shared_ptr<Texture> ReadAndDecode(const std::filesystem::path& path) {
    // Opening at the end makes tellg return the file size; the seek below goes back to the start
    // for reading.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size < 0) {
        Log::Error("cannot read image \"{}\": the file cannot be opened", path.string());
        return nullptr;
    }
    if (static_cast<uint64_t>(size) > Texture::MAX_FILE_BYTES) {
        Log::Error("cannot read image \"{}\": larger than {} MiB", path.string(), Texture::MAX_FILE_BYTES >> 20);
        return nullptr;
    }
    std::vector<uint8_t> file(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(file.data()), size)) {
        Log::Error("cannot read image \"{}\": the file cannot be read", path.string());
        return nullptr;
    }
    return Texture::LoadBytes(file, path.filename().string(), path.string());
}

} // namespace

std::shared_ptr<Texture> Texture::LoadBytes(std::span<const uint8_t> file, std::string name, std::string_view origin) {
    // `origin` may now view `name`, so `name` is moved from only in the final return, after the
    // last log line.
    if (origin.empty()) origin = name;
    if (const char* why = CheckPngChunks(file)) {
        Log::Error("cannot read image \"{}\": {}", origin, why);
        return nullptr;
    }
    if (auto d = DecodeSimplePng(file)) return std::make_shared<Texture>(d->width, d->height, std::move(d->rgba), name);
    SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    // The argument 1 makes SDL_image close `rw` itself, on failure too.
    SurfacePtr loaded(rw ? IMG_LoadTyped_RW(rw, 1, "PNG") : nullptr);
    if (!loaded) {
        Log::Error("cannot read image \"{}\": {}", origin, IMG_GetError());
        return nullptr;
    }
    // RGBA32 means the byte order R, G, B, A in memory on any platform, whatever layout the loader
    // produced.
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        Log::Error("cannot convert image \"{}\": {}", origin, SDL_GetError());
        return nullptr;
    }
    const int w = rgba->w, h = rgba->h;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    if (SDL_LockSurface(rgba.get()) != 0) {
        Log::Error("cannot read image \"{}\": {}", origin, SDL_GetError());
        return nullptr;
    }
    // Copied row by row because the surface's pitch may include padding that the texture must not
    // have.
    for (int y = 0; y < h; ++y)
        std::memcpy(px.data() + static_cast<size_t>(y) * w * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch, static_cast<size_t>(w) * 4);
    SDL_UnlockSurface(rgba.get());
    return std::make_shared<Texture>(w, h, std::move(px), std::move(name));
}

std::shared_ptr<Texture> Texture::MakePlaceholder(std::string name) {
    constexpr int SIZE = 16, CELL = 4;
    std::vector<uint8_t> px(SIZE * SIZE * 4);
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            // Adjacent cells differ in parity: pixel (0, 0) gives 0 and is magenta, (4, 0) gives 1
            // and is black, (4, 4) gives 2 and is magenta again.
            const bool magenta = ((x / CELL) + (y / CELL)) % 2 == 0;
            uint8_t* p = px.data() + (y * SIZE + x) * 4;
            p[0] = magenta ? 255 : 0;
            p[1] = 0;
            p[2] = magenta ? 255 : 0;
            p[3] = 255;
        }
    auto t = std::make_shared<Texture>(SIZE, SIZE, std::move(px), std::move(name));
    t->placeholder = true;
    t->nearestFilter = true;
    return t;
}

std::shared_ptr<Texture> Texture::MakeWhite() {
    auto t = std::make_shared<Texture>(1, 1, std::vector<uint8_t>{255, 255, 255, 255}, "white");
    t->nearestFilter = true;
    return t;
}

bool Texture::SetPixels(std::span<const uint8_t> px) {
    // The dimensions stay as they are, so only a buffer of the same length can replace the old
    // one.
    if (px.size() != rgba.size()) {
        Log::Error("texture \"{}\": new pixels have {} bytes, expected {}; kept the old ones", name, px.size(),
                   rgba.size());
        return false;
    }
    std::memcpy(rgba.data(), px.data(), px.size());
    // Bumped only after a successful copy; a refused call causes no new upload.
    ++version;
    return true;
}

} // namespace figura::engine
