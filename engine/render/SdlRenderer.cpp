#include "engine/render/SdlRenderer.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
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

SDL_Texture* SdlRenderer::MakeTexture(const Texture& t) {
    SDL_Texture* tex = SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                         t.Width(), t.Height());
    if (!tex) {
        Log::Error("cannot upload texture \"{}\" ({}x{}): {}; drawn untextured", t.Name(), t.Width(), t.Height(),
                   SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, t.nearestFilter ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    return tex;
}

bool SdlRenderer::Fill(SDL_Texture* target, const Texture& t) {
    uploadScratch.resize(t.Pixels().size());
    SDL_ConvertPixels(t.Width(), t.Height(), SDL_PIXELFORMAT_RGBA32, t.Pixels().data(), t.Width() * 4,
                      SDL_PIXELFORMAT_ARGB8888, uploadScratch.data(), t.Width() * 4);
    if (SDL_UpdateTexture(target, nullptr, uploadScratch.data(), t.Width() * 4) != 0) {
        Log::Error("cannot update texture \"{}\": {}", t.Name(), SDL_GetError());
        return false;
    }
    return true;
}

SDL_Texture* SdlRenderer::Upload(const Texture& t) {
    Entry& e = textures[t.Id()];
    e.lastUsed = frame;
    if (e.texture && e.version == t.Version()) return e.texture.get();
    if (!e.texture) e.texture.reset(MakeTexture(t));
    if (!e.texture) {
        textures.erase(t.Id());
        return nullptr;
    }
    Fill(e.texture.get(), t);
    e.version = t.Version();
    return e.texture.get();
}

SDL_Texture* SdlRenderer::UploadTinted(const Texture& t) {
    if (!Upload(t)) return nullptr;
    Entry& e = textures[t.Id()];
    if (e.tinted && e.tintedVersion == t.Version()) return e.tinted.get();
    if (!e.tinted) e.tinted.reset(MakeTexture(t));
    if (!e.tinted) return e.texture.get();
    Fill(e.tinted.get(), t);
    e.tintedVersion = t.Version();
    return e.tinted.get();
}

namespace {

// A sprite quad as our front end emits it: corners 0..3 indexed 0 1 2 0 2 3, edges on the axes, one colour,
// and texture coordinates running along the same axes.
bool AsAxisQuad(std::span<const ScreenVertex> v, const int* idx, SDL_FRect& dst, float uv[4], bool& flipX,
                bool& flipY) {
    const int a = idx[0], b = idx[1], c = idx[2];
    if (idx[3] != a || idx[4] != c) return false;
    const int d = idx[5];
    const ScreenVertex& p0 = v[a];
    const ScreenVertex& p1 = v[b];
    const ScreenVertex& p2 = v[c];
    const ScreenVertex& p3 = v[d];
    auto sameColour = [&](const ScreenVertex& q) { return q.r == p0.r && q.g == p0.g && q.b == p0.b && q.a == p0.a; };
    if (!sameColour(p1) || !sameColour(p2) || !sameColour(p3)) return false;
    // p0-p1 horizontal, p1-p2 vertical, p2-p3 horizontal, p3-p0 vertical
    if (p0.y != p1.y || p1.x != p2.x || p2.y != p3.y || p3.x != p0.x) return false;
    if (p0.v != p1.v || p1.u != p2.u || p2.v != p3.v || p3.u != p0.u) return false;
    const float x0 = std::min(p0.x, p1.x), x1 = std::max(p0.x, p1.x);
    const float y0 = std::min(p1.y, p2.y), y1 = std::max(p1.y, p2.y);
    if (x1 - x0 <= 0.0f || y1 - y0 <= 0.0f) return false;
    dst = {x0, y0, x1 - x0, y1 - y0};
    // texture coordinates at the left and top edges of the destination
    const float uLeft = p0.x < p1.x ? p0.u : p1.u, uRight = p0.x < p1.x ? p1.u : p0.u;
    const float vTop = p1.y < p2.y ? p1.v : p2.v, vBottom = p1.y < p2.y ? p2.v : p1.v;
    flipX = uLeft > uRight;
    flipY = vTop > vBottom;
    uv[0] = std::min(uLeft, uRight);
    uv[1] = std::min(vTop, vBottom);
    uv[2] = std::max(uLeft, uRight);
    uv[3] = std::max(vTop, vBottom);
    return true;
}

} // namespace

bool SdlRenderer::DrawTriangles(const Texture* texture, std::span<const ScreenVertex> vertices,
                                std::span<const int> indices) {
    if (!renderer) return false;
    if (indices.size() < 3) return true;
    SDL_Texture* tex = texture ? Upload(*texture) : nullptr;
    bool ok = true;
    auto fail = [&] {
        if (!drawErrorLogged) Log::Error("drawing triangles failed: {}; frame goes on", SDL_GetError());
        drawErrorLogged = true;
        ok = false;
    };
    // Plain sprite quads go out as copies: the software renderer blits them far faster than it fills
    // triangles. Everything else (rotated sprites, meshes) stays triangles, in order.
    size_t runStart = 0;
    bool converted = false;
    auto flushRun = [&](size_t end) {
        if (end <= runStart) return;
        if (!converted) {
            vertexScratch.resize(vertices.size());
            for (size_t k = 0; k < vertices.size(); ++k) {
                const ScreenVertex& v = vertices[k];
                vertexScratch[k] = SDL_Vertex{{v.x, v.y}, {v.r, v.g, v.b, v.a}, {v.u, v.v}};
            }
            converted = true;
        }
        // a copy may have left a tint on the texture; triangles carry their own colours
        if (tex) {
            SDL_SetTextureColorMod(tex, 255, 255, 255);
            SDL_SetTextureAlphaMod(tex, 255);
        }
        if (SDL_RenderGeometry(renderer.get(), tex, vertexScratch.data(), static_cast<int>(vertices.size()),
                               indices.data() + runStart, static_cast<int>(end - runStart)) < 0)
            fail();
    };
    const bool canCopy = tex != nullptr;
    size_t i = 0;
    while (i + 3 <= indices.size()) {
        SDL_FRect dst;
        float uv[4];
        bool fx = false, fy = false;
        if (canCopy && i + 6 <= indices.size() && AsAxisQuad(vertices, indices.data() + i, dst, uv, fx, fy)) {
            flushRun(i);
            const ScreenVertex& c = vertices[static_cast<size_t>(indices[i])];
            const float tw = static_cast<float>(texture->Width()), th = static_cast<float>(texture->Height());
            const SDL_Rect src{static_cast<int>(uv[0] * tw + 0.5f), static_cast<int>(uv[1] * th + 0.5f),
                               static_cast<int>((uv[2] - uv[0]) * tw + 0.5f), static_cast<int>((uv[3] - uv[1]) * th + 0.5f)};
            const bool plain = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
            SDL_Texture* copyTex = plain ? tex : UploadTinted(*texture);
            SDL_SetTextureColorMod(copyTex, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(copyTex, c.a);
            const int flip = (fx ? SDL_FLIP_HORIZONTAL : 0) | (fy ? SDL_FLIP_VERTICAL : 0);
            const int rc = flip ? SDL_RenderCopyExF(renderer.get(), copyTex, &src, &dst, 0.0, nullptr,
                                                    static_cast<SDL_RendererFlip>(flip))
                                : SDL_RenderCopyF(renderer.get(), copyTex, &src, &dst);
            if (rc < 0) fail();
            i += 6;
            runStart = i;
            continue;
        }
        i += 3;
    }
    flushRun(indices.size() - indices.size() % 3);
    return ok;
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
