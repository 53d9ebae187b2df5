#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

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
};

} // namespace figura::engine
