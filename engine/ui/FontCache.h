#pragma once

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct _TTF_Font;

namespace figura::engine {

class Assets;

/// Open SDL_ttf fonts by file and pixel size, and the fallback font used when a requested one is missing.
/// Keeps SDL_ttf initialised while it lives. Main thread only.
class FontCache {
public:
    /// The font shipped with the engine ("Fonts/DejaVuSans" under the content folder, else the source tree's
    /// copy).
    static constexpr std::string_view DEFAULT_FONT = "Fonts/DejaVuSans";

    FontCache();
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    /// The font for a resource path ("Fonts/Foo", .ttf/.otf) at `pixelSize`; a missing one falls back to the
    /// default font with one log line per path. Null (logged once) if even the fallback cannot be opened.
    _TTF_Font* Get(Assets* assets, std::string_view path, int pixelSize);
    [[nodiscard]] bool Ready() const { return initialised; }

    /// Largest font file opened.
    static constexpr uint64_t MAX_FONT_BYTES = 32u << 20;
    /// Checks a TrueType/OpenType file's header and table directory against its size before the font library
    /// sees it; false with the reason in `why` when it is not a font or is damaged.
    static bool CheckFontFile(const std::filesystem::path& file, std::string& why);

    /// Everything that decides a rendered text picture.
    struct TextKey {
        std::string_view text;
        std::string_view font;
        int pixelSize = 0;
        int wrapPixels = 0;
        int outlinePixels = 0;
        int align = 0;
        Color fill{};
        Color outline{};
    };
    /// A picture rendered earlier for the same key (recycled list cells showing numbers they showed before),
    /// or null. Looking up allocates nothing.
    [[nodiscard]] std::shared_ptr<const Texture> FindText(const TextKey& key);
    /// Remembers a picture; the least recently used one goes when the cache is full.
    void StoreText(const TextKey& key, std::shared_ptr<const Texture> texture);
    static constexpr size_t TEXT_CACHE_SIZE = 256;

private:
    std::filesystem::path ResolveFile(Assets* assets, std::string_view path);
    _TTF_Font* Open(const std::filesystem::path& file, int pixelSize);

    struct Closer {
        void operator()(_TTF_Font* f) const;
    };
    bool initialised = false;
    std::map<std::pair<std::string, int>, std::unique_ptr<_TTF_Font, Closer>> fonts;
    std::map<std::string, std::filesystem::path, std::less<>> resolved;
    bool fallbackWarned = false;

    struct CachedText {
        uint64_t hash = 0;
        std::string text;
        std::string font;
        TextKey key; // views into text and font above
        std::shared_ptr<const Texture> texture;
        uint64_t lastUse = 0;
    };
    static uint64_t Hash(const TextKey& k);
    static bool Same(const TextKey& a, const TextKey& b);
    std::vector<CachedText> texts;
    uint64_t useClock = 0;
};

} // namespace figura::engine
