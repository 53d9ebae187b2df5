/*
 * Turns font names into files, checks and opens them with SDL_ttf, and keeps them by file and
 * pixel size. Get runs ResolveFile and then Open, and both remember failures, so a bad font is not
 * searched for or opened again. A separate cache holds rendered text textures, with FindText and
 * StoreText sharing a counter that tells which entry was used longest ago.
 */
#include "engine/ui/FontCache.h"

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

namespace figura::engine {

void FontCache::Closer::operator()(_TTF_Font* f) const {
    if (f) TTF_CloseFont(f);
}

FontCache::FontCache() {
    // TTF_Init counts its callers, so several caches (tests, scenes) can live side by side
    initialised = TTF_Init() == 0;
    if (!initialised) Log::Error("text: SDL_ttf did not start ({}); texts are not drawn", TTF_GetError());
}

FontCache::~FontCache() {
    // Members are destroyed only after this body, so without the explicit clear the fonts would be
    // closed after SDL_ttf had shut down.
    fonts.clear();
    if (initialised) TTF_Quit();
}

std::filesystem::path FontCache::ResolveFile(Assets* assets, std::string_view path) {
    // The first answer for a path is kept for the life of the cache, even an empty one or one
    // found without assets.
    if (auto it = resolved.find(path); it != resolved.end()) return it->second;
    std::filesystem::path file;
    if (assets && !path.empty())
        if (auto p = assets->Resolve(path, {".ttf", ".otf"})) file = *p;
    if (file.empty() && assets)
        if (auto p = assets->Resolve(DEFAULT_FONT, {".ttf"})) file = *p;
#ifdef FIGURA_UI_FALLBACK_FONT
    if (file.empty() && std::filesystem::exists(FIGURA_UI_FALLBACK_FONT)) file = FIGURA_UI_FALLBACK_FONT;
#endif
    if (!path.empty() && path != DEFAULT_FONT && (!assets || !assets->Resolve(path, {".ttf", ".otf"})))
        Log::Warn("text: missing font \"{}\"; using the default font", path);
    resolved.emplace(std::string(path), file);
    return file;
}

namespace {

uint32_t Be32(const unsigned char* p) {
    // Each byte is widened before the shift, since shifting a promoted int by 24 could reach its
    // sign bit. The bytes 00 01 00 00 give 65536.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

} // namespace

bool FontCache::CheckFontFile(const std::filesystem::path& file, std::string& why) {
    // Opening at the end lets tellg report the size; a failed tellg gives -1, which the length
    // test below rejects.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return why = "cannot read the file", false;
    const std::streamoff size = in.tellg();
    if (size < 12) return why = "too short for a font", false;
    if (static_cast<uint64_t>(size) > MAX_FONT_BYTES) return why = "larger than 32 MiB", false;
    std::vector<unsigned char> d(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(d.data()), size)) return why = "cannot read the file", false;
    const uint32_t tag = Be32(d.data());
    if (tag == 0x74746366) { // a collection: each member's directory must lie in the file
        const uint32_t count = Be32(&d[8]);
        // The sum is done in 64 bits and must pass before the offsets are read: 256 members need
        // 12 + 1024 = 1036 bytes.
        if (count == 0 || count > 256 || 12 + uint64_t(count) * 4 > d.size()) return why = "bad font collection", false;
        for (uint32_t i = 0; i < count; ++i)
            if (uint64_t(Be32(&d[12 + i * 4])) + 12 > d.size()) return why = "bad font collection", false;
        return true;
    }
    if (tag != 0x00010000 && tag != 0x4F54544F && tag != 0x74727565)
        return why = "not a TrueType or OpenType font", false;
    const uint32_t tables = uint32_t(d[4]) << 8 | d[5];
    // Ten tables need 12 + 160 = 172 bytes. Passing this keeps the entry reads in the loop inside
    // the buffer.
    if (tables == 0 || 12 + uint64_t(tables) * 16 > d.size()) return why = "damaged table directory", false;
    for (uint32_t i = 0; i < tables; ++i) {
        const unsigned char* entry = &d[12 + i * 16];
        // Widening the offset keeps the sum from wrapping: 0xFFFFFFF0 plus 0x20 would come out as
        // 0x10 in 32 bits and pass.
        if (uint64_t(Be32(entry + 8)) + Be32(entry + 12) > d.size()) return why = "a table runs past the end", false;
    }
    return true;
}

_TTF_Font* FontCache::Open(const std::filesystem::path& file, int pixelSize) {
    auto key = std::make_pair(file.string(), pixelSize);
    if (auto it = fonts.find(key); it != fonts.end()) return it->second.get();
    std::string why;
    _TTF_Font* f = nullptr;
    if (!CheckFontFile(file, why)) Log::Error("text: cannot open font \"{}\": {}", file.string(), why);
    else if (!(f = TTF_OpenFont(file.string().c_str(), pixelSize)))
        Log::Error("text: cannot open font \"{}\": {}", file.string(), TTF_GetError());
    fonts.emplace(std::move(key), std::unique_ptr<_TTF_Font, Closer>(f)); // a failure is remembered too
    // The cache keeps ownership and evicts no font, so the pointer stays valid until the cache is
    // destroyed.
    return f;
}

_TTF_Font* FontCache::Get(Assets* assets, std::string_view path, int pixelSize) {
    if (!initialised || pixelSize <= 0) return nullptr;
    const std::filesystem::path file = ResolveFile(assets, path);
    if (file.empty()) {
        if (!fallbackWarned)
            Log::Error("text: no font found, not even the default \"{}\"; texts are not drawn", DEFAULT_FONT);
        fallbackWarned = true;
        return nullptr;
    }
    return Open(file, pixelSize);
}

uint64_t FontCache::Hash(const TextKey& k) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (char c : k.text) mix(static_cast<uint8_t>(c));
    // The separator keeps text "ab" with font "c" from feeding the same bytes as text "a" with
    // font "bc".
    mix(0xff);
    for (char c : k.font) mix(static_cast<uint8_t>(c));
    mix(static_cast<uint64_t>(k.pixelSize));
    mix(static_cast<uint64_t>(k.wrapPixels));
    mix(static_cast<uint64_t>(k.outlinePixels));
    mix(static_cast<uint64_t>(k.align));
    // The colours are left out because Same ignores them when there is no outline, and keys that
    // Same calls equal must hash alike. Keys that differ only in outline colours share a hash and
    // are told apart by Same.
    return h;
}

bool FontCache::Same(const TextKey& a, const TextKey& b) {
    // Without an outline, keys with different fills match the same texture, so such a picture must
    // not depend on the fill colour.
    return a.text == b.text && a.font == b.font && a.pixelSize == b.pixelSize && a.wrapPixels == b.wrapPixels &&
           a.outlinePixels == b.outlinePixels && a.align == b.align &&
           (a.outlinePixels == 0 || (a.fill == b.fill && a.outline == b.outline));
}

std::shared_ptr<const Texture> FontCache::FindText(const TextKey& key) {
    const uint64_t h = Hash(key);
    // Comparing hashes first means the strings are compared only for a likely match.
    for (CachedText& e : texts)
        if (e.hash == h && Same(e.key, key)) {
            e.lastUse = ++useClock;
            return e.texture;
        }
    return nullptr;
}

void FontCache::StoreText(const TextKey& key, std::shared_ptr<const Texture> texture) {
    if (!texture) return;
    // The full capacity is reserved up front because each key holds views into its own entry's
    // strings; a reallocation would move short strings along with their inline characters and
    // leave the views dangling.
    if (texts.capacity() < TEXT_CACHE_SIZE) texts.reserve(TEXT_CACHE_SIZE);
    CachedText* slot = nullptr;
    if (texts.size() < TEXT_CACHE_SIZE) {
        slot = &texts.emplace_back();
    } else {
        // When full, the entry with the lowest lastUse is overwritten in place, so the vector
        // never grows past its reserve.
        slot = &*std::min_element(texts.begin(), texts.end(),
                                  [](const CachedText& a, const CachedText& b) { return a.lastUse < b.lastUse; });
    }
    slot->hash = Hash(key);
    slot->text = std::string(key.text);
    slot->font = std::string(key.font);
    slot->key = key;
    // The copied key still views the caller's strings, which may not outlive this call, so both
    // views are pointed at the entry's own copies.
    slot->key.text = slot->text;
    slot->key.font = slot->font;
    slot->texture = std::move(texture);
    slot->lastUse = ++useClock;
}

} // namespace figura::engine
