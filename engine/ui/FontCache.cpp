#include "engine/ui/FontCache.h"

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"

#include <SDL_ttf.h>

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
    fonts.clear();
    if (initialised) TTF_Quit();
}

std::filesystem::path FontCache::ResolveFile(Assets* assets, std::string_view path) {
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

_TTF_Font* FontCache::Open(const std::filesystem::path& file, int pixelSize) {
    auto key = std::make_pair(file.string(), pixelSize);
    if (auto it = fonts.find(key); it != fonts.end()) return it->second.get();
    _TTF_Font* f = TTF_OpenFont(file.string().c_str(), pixelSize);
    if (!f) Log::Error("text: cannot open font \"{}\": {}", file.string(), TTF_GetError());
    fonts.emplace(std::move(key), std::unique_ptr<_TTF_Font, Closer>(f)); // a failure is remembered too
    return f;
}

_TTF_Font* FontCache::Get(Assets* assets, std::string_view path, int pixelSize) {
    if (!initialised || pixelSize <= 0) return nullptr;
    const std::filesystem::path file = ResolveFile(assets, path);
    if (file.empty()) {
        if (!fallbackWarned) Log::Error("text: no font found, not even the default \"{}\"; texts are not drawn", DEFAULT_FONT);
        fallbackWarned = true;
        return nullptr;
    }
    return Open(file, pixelSize);
}

} // namespace figura::engine
