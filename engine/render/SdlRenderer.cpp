#include "engine/render/SdlRenderer.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace figura::engine {

void SdlRenderer::RendererDeleter::operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
void SdlRenderer::TextureDeleter::operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }

SdlRenderer::SdlRenderer(SDL_Renderer* r) : renderer(r) {
    if (renderer) SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_BLEND);
}

SdlRenderer::~SdlRenderer() {
    textures.clear(); // textures go before their renderer
}

PixelSize SdlRenderer::OutputSize() const {
    PixelSize s;
    if (renderer && SDL_GetRendererOutputSize(renderer.get(), &s.width, &s.height) != 0) s = {};
    return s;
}

void SdlRenderer::Clear(Color c) {
    if (!renderer) return;
    auto byte = [](float v) { return static_cast<Uint8>(v <= 0.0f ? 0 : v >= 1.0f ? 255 : v * 255.0f + 0.5f); };
    SDL_SetRenderDrawColor(renderer.get(), byte(c.r), byte(c.g), byte(c.b), 255);
    SDL_RenderClear(renderer.get());
}

SDL_Texture* SdlRenderer::Upload(const Texture& t) {
    Entry& e = textures[t.Id()];
    e.lastUsed = frame;
    if (e.texture && e.version == t.Version()) return e.texture.get();
    if (!e.texture) {
        e.texture.reset(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, t.Width(),
                                          t.Height()));
        if (!e.texture) {
            Log::Error("cannot upload texture \"{}\" ({}x{}): {}; drawn untextured", t.Name(), t.Width(), t.Height(),
                       SDL_GetError());
            textures.erase(t.Id());
            return nullptr;
        }
        SDL_SetTextureBlendMode(e.texture.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(e.texture.get(), t.nearestFilter ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    }
    if (SDL_UpdateTexture(e.texture.get(), nullptr, t.Pixels().data(), t.Width() * 4) != 0)
        Log::Error("cannot update texture \"{}\": {}", t.Name(), SDL_GetError());
    e.version = t.Version();
    return e.texture.get();
}

bool SdlRenderer::DrawTriangles(const Texture* texture, std::span<const ScreenVertex> vertices,
                                std::span<const int> indices) {
    if (!renderer) return false;
    if (indices.size() < 3) return true;
    SDL_Texture* tex = texture ? Upload(*texture) : nullptr;
    vertexScratch.resize(vertices.size());
    SDL_Vertex* out = vertexScratch.data();
    for (size_t i = 0; i < vertices.size(); ++i) {
        const ScreenVertex& v = vertices[i];
        out[i] = SDL_Vertex{{v.x, v.y}, {v.r, v.g, v.b, v.a}, {v.u, v.v}};
    }
    if (SDL_RenderGeometry(renderer.get(), tex, out, static_cast<int>(vertices.size()), indices.data(),
                           static_cast<int>(indices.size())) < 0) {
        if (!drawErrorLogged) Log::Error("drawing triangles failed: {}; frame goes on", SDL_GetError());
        drawErrorLogged = true;
        return false;
    }
    return true;
}

bool SdlRenderer::ReadPixels(std::vector<uint8_t>& rgba, PixelSize& size) {
    size = OutputSize();
    if (!renderer || size.width <= 0 || size.height <= 0) {
        Log::Error("cannot read the frame: no output");
        return false;
    }
    rgba.resize(static_cast<size_t>(size.width) * size.height * 4);
    if (SDL_RenderReadPixels(renderer.get(), nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), size.width * 4) != 0) {
        Log::Error("cannot read the frame: {}", SDL_GetError());
        return false;
    }
    return true;
}

void SdlRenderer::EndFrame() {
    ++frame;
    const long keepFrames = 600;
    if (frame % 120 != 0) return;
    std::erase_if(textures, [this, keepFrames](const auto& kv) { return frame - kv.second.lastUsed > keepFrames; });
}

bool WritePng(const std::filesystem::path& path, std::span<const uint8_t> rgba, PixelSize size) {
    if (size.width <= 0 || size.height <= 0 || rgba.size() != static_cast<size_t>(size.width) * size.height * 4) {
        Log::Error("cannot write \"{}\": no frame to save", path.string());
        return false;
    }
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
        SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_RGBA32), &SDL_FreeSurface);
    if (!surface) {
        Log::Error("cannot write \"{}\": {}", path.string(), SDL_GetError());
        return false;
    }
    for (int y = 0; y < size.height; ++y)
        std::memcpy(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch,
                    rgba.data() + static_cast<size_t>(y) * size.width * 4, static_cast<size_t>(size.width) * 4);
    if (IMG_SavePNG(surface.get(), path.string().c_str()) != 0) {
        Log::Error("cannot write \"{}\": {}", path.string(), IMG_GetError());
        return false;
    }
    return true;
}

} // namespace figura::engine
