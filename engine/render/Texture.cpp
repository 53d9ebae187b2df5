#include "engine/render/Texture.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <cstring>

namespace figura::engine {

namespace {

uint64_t NextTextureId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

} // namespace

Texture::Texture(int width, int height, std::vector<uint8_t> rgba, std::string name)
    : width(width), height(height), rgba(std::move(rgba)), name(std::move(name)), id(NextTextureId()) {}

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, std::span<const uint8_t> rgba, std::string name) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        Log::Error("texture \"{}\": {}x{} needs {} bytes of RGBA, got {}; skipped", name, width, height,
                   static_cast<long long>(width) * height * 4, rgba.size());
        return nullptr;
    }
    return std::make_shared<Texture>(width, height, std::vector<uint8_t>(rgba.begin(), rgba.end()), std::move(name));
}

std::shared_ptr<Texture> Texture::LoadFile(const std::filesystem::path& path) {
    SurfacePtr loaded(IMG_Load(path.string().c_str()));
    if (!loaded) {
        Log::Error("cannot read image \"{}\": {}", path.string(), IMG_GetError());
        return nullptr;
    }
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        Log::Error("cannot convert image \"{}\": {}", path.string(), SDL_GetError());
        return nullptr;
    }
    const int w = rgba->w, h = rgba->h;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    if (SDL_LockSurface(rgba.get()) != 0) {
        Log::Error("cannot read image \"{}\": {}", path.string(), SDL_GetError());
        return nullptr;
    }
    for (int y = 0; y < h; ++y)
        std::memcpy(px.data() + static_cast<size_t>(y) * w * 4, static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch,
                    static_cast<size_t>(w) * 4);
    SDL_UnlockSurface(rgba.get());
    return std::make_shared<Texture>(w, h, std::move(px), path.filename().string());
}

std::shared_ptr<Texture> Texture::MakePlaceholder(std::string name) {
    constexpr int SIZE = 16, CELL = 4;
    std::vector<uint8_t> px(SIZE * SIZE * 4);
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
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
    if (px.size() != rgba.size()) {
        Log::Error("texture \"{}\": new pixels have {} bytes, expected {}; kept the old ones", name, px.size(),
                   rgba.size());
        return false;
    }
    std::memcpy(rgba.data(), px.data(), px.size());
    ++version;
    return true;
}

} // namespace figura::engine
