#include "engine/render/SdlRenderer.h"

#include "engine/core/Log.h"
#include "engine/render/SpanFiller.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <libdeflate.h>
#include <optional>

namespace figura::engine {

void SdlRenderer::RendererDeleter::operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
void SdlRenderer::TextureDeleter::operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }

namespace {

// Pre-scaled sprite copies kept at most: five screens' worth, and never less than this floor for small outputs.
// The busiest level with its intro and bonus spot needs between three and four screens at full HD; below what
// a level needs, every frame scales its sprites again.
constexpr long MIN_SCALED_PIXELS = 4L * 1024 * 1024;
constexpr long SCALED_SCREENS = 5;
constexpr size_t MAX_SCALED_ENTRIES = 4096;
// upload scratch kept between uploads at most (bytes): a 512x512 picture
constexpr size_t MAX_KEPT_SCRATCH = 1024 * 1024;

} // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* r) : renderer(r) {
    if (!renderer) return;
    SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info;
    softwareScaling = SDL_GetRendererInfo(renderer.get(), &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SdlRenderer::~SdlRenderer() {
    scaled.clear(); // textures go before their renderer
    textures.clear();
}

size_t SdlRenderer::ScaledKeyHash::operator()(const ScaledKey& k) const {
    uint64_t h = k.texture * 0x9E3779B97F4A7C15ull;
    for (int v : {k.srcX, k.srcY, k.srcW, k.srcH, k.dstW, k.dstH, static_cast<int>(k.tint)})
        h = (h ^ static_cast<uint32_t>(v)) * 0x100000001B3ull;
    return static_cast<size_t>(h ^ (h >> 29));
}

PixelSize SdlRenderer::OutputSize() const {
    PixelSize s;
    if (renderer && SDL_GetRendererOutputSize(renderer.get(), &s.width, &s.height) != 0) s = {};
    return s;
}

void SdlRenderer::Clear(Color c) {
    if (!renderer) return;
    auto byte = [](float v) { return static_cast<Uint8>(v <= 0.0f ? 0 : v >= 1.0f ? 255 : v * 255.0f + 0.5f); };
    clearColour = {byte(c.r), byte(c.g), byte(c.b)};
    clearPending = true;
    // on our own target the clear waits for the first drawing: an opaque picture over the whole frame
    // makes it unneeded
    if (!directTarget.pixels) ApplyClear();
}

void SdlRenderer::ApplyClear() {
    if (!clearPending) return;
    clearPending = false;
    if (CanFillDirectly(nullptr)) {
        // SDL's fill streams past the cache; the frame's drawing then waits on memory for every line of it
        SettleSdl();
        const uint32_t colour =
            0xFF000000u | uint32_t(clearColour[0]) << 16 | uint32_t(clearColour[1]) << 8 | clearColour[2];
        for (int y = 0; y < directTarget.height; ++y) {
            uint32_t* row = directTarget.pixels + static_cast<ptrdiff_t>(y) * directTarget.pitch;
            std::fill(row, row + directTarget.width, colour);
        }
        return;
    }
    SDL_SetRenderDrawColor(renderer.get(), clearColour[0], clearColour[1], clearColour[2], 255);
    SDL_RenderClear(renderer.get());
    sdlQueued = true;
}

void SdlRenderer::SettleSdl() {
    ApplyClear();
    if (!sdlQueued) return;
    SDL_RenderFlush(renderer.get());
    sdlQueued = false;
}

void SdlRenderer::Flush() {
    if (!renderer) return;
    ApplyClear();
    SDL_RenderFlush(renderer.get());
    sdlQueued = false;
}

SDL_Texture* SdlRenderer::MakeTexture(const Texture& t) {
    SDL_Texture* tex =
        SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, t.Width(), t.Height());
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
    const bool ok = SDL_UpdateTexture(target, nullptr, uploadScratch.data(), t.Width() * 4) == 0;
    if (!ok) Log::Error("cannot update texture \"{}\": {}", t.Name(), SDL_GetError());
    // a sheet-sized scratch would stay with us for the whole run; small ones are reused every frame (text)
    if (uploadScratch.size() > MAX_KEPT_SCRATCH) std::vector<uint8_t>().swap(uploadScratch);
    return ok;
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

// The software renderer scales a blended copy into a scratch surface and blits that, every frame; doing the
// same scaling once and keeping the result gives the same pixels. A size is kept from its second use on, so
// sprites that change size every frame (tweens) do not churn the cache.
namespace {

// Splits RGBA pixels into bands of rows and, across each band, into runs of columns that are all opaque,
// all transparent, or mixed. Short runs join the blended ones (blending an opaque or a transparent pixel
// gives what copying or skipping it would), and a band laid out like the one above extends it.
template <class Piece> void SplitByAlpha(const uint8_t* px, int pitch, int w, int h, std::vector<Piece>& out) {
    constexpr int BAND = 16;
    constexpr int MIN_RUN = 16;
    enum Kind : uint8_t { CLEAR, OPAQUE, MIXED };
    std::vector<uint8_t> allClear(static_cast<size_t>(w)), allOpaque(static_cast<size_t>(w));
    struct Run {
        int x, w;
        Kind kind;
        bool operator==(const Run&) const = default;
    };
    std::vector<Run> runs, above;
    size_t aboveFirst = 0; // index in `out` of the pieces the band above made
    out.clear();
    for (int y0 = 0; y0 < h; y0 += BAND) {
        const int bh = std::min(BAND, h - y0);
        std::fill(allClear.begin(), allClear.end(), 1);
        std::fill(allOpaque.begin(), allOpaque.end(), 1);
        for (int y = y0; y < y0 + bh; ++y) {
            const uint8_t* row = px + static_cast<ptrdiff_t>(y) * pitch;
            for (int x = 0; x < w; ++x) {
                const uint8_t a = row[x * 4 + 3];
                allClear[static_cast<size_t>(x)] &= a == 0;
                allOpaque[static_cast<size_t>(x)] &= a == 255;
            }
        }
        runs.clear();
        for (int x = 0; x < w; ++x) {
            const Kind k = allClear[static_cast<size_t>(x)]    ? CLEAR
                           : allOpaque[static_cast<size_t>(x)] ? OPAQUE
                                                               : MIXED;
            if (!runs.empty() && runs.back().kind == k) ++runs.back().w;
            else runs.push_back({x, 1, k});
        }
        // short runs blend with their neighbours, then neighbours of one kind join
        std::vector<Run> merged;
        for (Run r : runs) {
            if (r.kind != MIXED && r.w < MIN_RUN && runs.size() > 1) r.kind = MIXED;
            if (!merged.empty() && merged.back().kind == r.kind) merged.back().w += r.w;
            else merged.push_back(r);
        }
        if (merged == above && y0 > 0) {
            for (size_t i = aboveFirst; i < out.size(); ++i) out[i].h += bh;
            continue;
        }
        aboveFirst = out.size();
        for (const Run& r : merged)
            if (r.kind != CLEAR) out.push_back({r.x, y0, r.w, bh, r.kind == OPAQUE});
        above = std::move(merged);
    }
}

} // namespace

const SdlRenderer::Scaled* SdlRenderer::ScaledCopy(const Texture& t, const ScaledKey& key) {
    auto [it, fresh] = scaled.try_emplace(key);
    Scaled& s = it->second;
    s.lastUsed = frame;
    if (fresh) {
        scaledOrder.push_front(key);
        s.lru = scaledOrder.begin();
        s.version = t.Version();
        EvictScaled();
        return nullptr;
    }
    scaledOrder.splice(scaledOrder.begin(), scaledOrder, s.lru);
    if (s.version != t.Version()) {
        // new pixels count as a first use: a picture redrawn every frame is not scaled twice per frame
        if (s.Kept()) scaledPixels -= static_cast<long>(key.dstW) * key.dstH;
        s.texture.reset();
        s.pixels = {};
        s.version = t.Version();
        return nullptr;
    }
    if (s.Kept()) return &s;
    using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;
    // linear scaling treats the four channels alike, so the RGBA pixels scale as the ARGB upload would
    SurfacePtr src(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(t.Pixels().data()), t.Width(), t.Height(),
                                                      32, t.Width() * 4, SDL_PIXELFORMAT_RGBA32),
                   &SDL_FreeSurface);
    SurfacePtr dst(SDL_CreateRGBSurfaceWithFormat(0, key.dstW, key.dstH, 32, SDL_PIXELFORMAT_RGBA32), &SDL_FreeSurface);
    if (!src || !dst) return nullptr;
    SDL_Rect area{key.srcX, key.srcY, key.srcW, key.srcH};
    if (SDL_SoftStretchLinear(src.get(), &area, dst.get(), nullptr) != 0) return nullptr;
    if (key.tint != 0xFFFFFFFFu) {
        // the tint as SDL's modulating blitter applies it; a plain blend of the result is then within a level
        // or two of the modulated one, and runs on SDL's fast path
        const uint32_t mr = key.tint >> 24, mg = (key.tint >> 16) & 0xFFu, mb = (key.tint >> 8) & 0xFFu,
                       ma = key.tint & 0xFFu;
        for (int y = 0; y < key.dstH; ++y) {
            uint8_t* p = static_cast<uint8_t*>(dst->pixels) + static_cast<ptrdiff_t>(y) * dst->pitch;
            for (int x = 0; x < key.dstW; ++x, p += 4) {
                p[0] = static_cast<uint8_t>(p[0] * mr / 255);
                p[1] = static_cast<uint8_t>(p[1] * mg / 255);
                p[2] = static_cast<uint8_t>(p[2] * mb / 255);
                p[3] = static_cast<uint8_t>(p[3] * ma / 255);
            }
        }
    }
    SplitByAlpha(static_cast<const uint8_t*>(dst->pixels), dst->pitch, key.dstW, key.dstH, s.pieces);
    const size_t count = static_cast<size_t>(key.dstW) * key.dstH;
    if (directTarget.pixels) {
        // drawn by us into our own target: no texture of SDL's needed
        s.pixels.resize(count);
        SDL_ConvertPixels(key.dstW, key.dstH, SDL_PIXELFORMAT_RGBA32, dst->pixels, dst->pitch, SDL_PIXELFORMAT_ARGB8888,
                          s.pixels.data(), key.dstW * 4);
    } else {
        SDL_Texture* tex =
            SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, key.dstW, key.dstH);
        if (!tex) return nullptr;
        s.texture.reset(tex);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
        scaledScratch.resize(count * 4);
        SDL_ConvertPixels(key.dstW, key.dstH, SDL_PIXELFORMAT_RGBA32, dst->pixels, dst->pitch, SDL_PIXELFORMAT_ARGB8888,
                          scaledScratch.data(), key.dstW * 4);
        const bool updated = SDL_UpdateTexture(tex, nullptr, scaledScratch.data(), key.dstW * 4) == 0;
        if (scaledScratch.size() > MAX_KEPT_SCRATCH) std::vector<uint8_t>().swap(scaledScratch);
        if (!updated) {
            s.texture.reset();
            return nullptr;
        }
    }
    scaledPixels += static_cast<long>(count);
    EvictScaled();
    return &s;
}

void SdlRenderer::EvictScaled() {
    // the front entry is the one in use: never dropped here
    const PixelSize out = OutputSize();
    const long budget = std::max(MIN_SCALED_PIXELS, SCALED_SCREENS * static_cast<long>(out.width) * out.height);
    while (scaledOrder.size() > 1 && (scaledPixels > budget || scaledOrder.size() > MAX_SCALED_ENTRIES)) {
        auto it = scaled.find(scaledOrder.back());
        if (it != scaled.end()) {
            if (it->second.Kept()) scaledPixels -= static_cast<long>(it->first.dstW) * it->first.dstH;
            scaled.erase(it);
        }
        scaledOrder.pop_back();
    }
}

namespace {

// Two triangles that split an axis-aligned rectangle along a diagonal, in any corner or index order, with one
// colour and texture coordinates running along the same axes: a copy draws them.
bool AsAxisQuad(std::span<const ScreenVertex> v, const int* idx, SDL_FRect& dst, float uv[4], bool& flipX,
                bool& flipY) {
    const int* t0 = idx;
    const int* t1 = idx + 3;
    if (t0[0] == t0[1] || t0[1] == t0[2] || t0[0] == t0[2] || t1[0] == t1[1] || t1[1] == t1[2] || t1[0] == t1[2])
        return false;
    int shared[2];
    int nShared = 0;
    int own0 = -1, own1 = -1;
    for (int i = 0; i < 3; ++i) {
        const bool inOther = t0[i] == t1[0] || t0[i] == t1[1] || t0[i] == t1[2];
        if (inOther) {
            if (nShared < 2) shared[nShared] = t0[i];
            ++nShared;
        } else {
            own0 = t0[i];
        }
    }
    if (nShared != 2) return false;
    for (int i = 0; i < 3; ++i)
        if (t1[i] != shared[0] && t1[i] != shared[1]) own1 = t1[i];
    const ScreenVertex& p = v[static_cast<size_t>(shared[0])];
    const ScreenVertex& q = v[static_cast<size_t>(shared[1])];
    const ScreenVertex& r = v[static_cast<size_t>(own0)];
    const ScreenVertex& s = v[static_cast<size_t>(own1)];
    auto sameColour = [&](const ScreenVertex& o) { return o.r == p.r && o.g == p.g && o.b == p.b && o.a == p.a; };
    if (!sameColour(q) || !sameColour(r) || !sameColour(s)) return false;
    // the shared edge is a diagonal, and the other two corners close the rectangle: one takes p's x and
    // q's y, the other q's x and p's y
    if (p.x == q.x || p.y == q.y) return false;
    const ScreenVertex& atPxQy = r.x == p.x ? r : s;
    const ScreenVertex& atQxPy = r.x == p.x ? s : r;
    if (atPxQy.x != p.x || atPxQy.y != q.y || atQxPy.x != q.x || atQxPy.y != p.y) return false;
    if (atPxQy.u != p.u || atPxQy.v != q.v || atQxPy.u != q.u || atQxPy.v != p.v) return false;
    const bool pLeft = p.x < q.x, pTop = p.y < q.y;
    dst = {std::min(p.x, q.x), std::min(p.y, q.y), std::fabs(q.x - p.x), std::fabs(q.y - p.y)};
    // texture coordinates at the left and top edges of the destination
    const float uLeft = pLeft ? p.u : q.u, uRight = pLeft ? q.u : p.u;
    const float vTop = pTop ? p.v : q.v, vBottom = pTop ? q.v : p.v;
    flipX = uLeft > uRight;
    flipY = vTop > vBottom;
    uv[0] = std::min(uLeft, uRight);
    uv[1] = std::min(vTop, vBottom);
    uv[2] = std::max(uLeft, uRight);
    uv[3] = std::max(vTop, vBottom);
    return true;
}

} // namespace

void SdlRenderer::SetSoftwareTarget(SDL_Surface* surface) {
    directTarget = {};
    if (!renderer || !surface || SDL_MUSTLOCK(surface) || surface->format->format != SDL_PIXELFORMAT_ARGB8888) return;
    directTarget = {static_cast<uint32_t*>(surface->pixels), surface->pitch / 4, surface->w, surface->h};
}

bool SdlRenderer::CanFillDirectly(const Texture* texture) const {
    if (!directTarget.pixels || (texture && texture->Pixels().empty())) return false;
    // our fill knows neither a scale nor a viewport; the headless target never sets them
    float sx = 1.0f, sy = 1.0f;
    SDL_RenderGetScale(renderer.get(), &sx, &sy);
    SDL_Rect view;
    SDL_RenderGetViewport(renderer.get(), &view);
    return sx == 1.0f && sy == 1.0f && view.x == 0 && view.y == 0 && view.w == directTarget.width &&
           view.h == directTarget.height && !SDL_RenderIsClipEnabled(renderer.get());
}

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
    // triangles. On a surface of our own, other textured triangles of one colour (rotated sprites, skeleton
    // parts) are filled here, in order with what SDL still draws; the rest stays SDL's triangles.
    size_t runStart = 0;
    bool converted = false;
    auto drawWithSdl = [&](size_t from, size_t end) {
        if (end <= from) return;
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
        ApplyClear();
        sdlQueued = true;
        if (SDL_RenderGeometry(renderer.get(), tex, vertexScratch.data(), static_cast<int>(vertices.size()),
                               indices.data() + from, static_cast<int>(end - from)) < 0)
            fail();
    };
    // untextured triangles too (panels, shades)
    const bool fillHere = (tex || !texture) && CanFillDirectly(texture);
    auto flushRun = [&](size_t end) {
        if (!fillHere) {
            drawWithSdl(runStart, end);
            return;
        }
        size_t sdlFrom = runStart;
        for (size_t t = runStart; t + 3 <= end; t += 3) {
            const ScreenVertex& a = vertices[static_cast<size_t>(indices[t])];
            const ScreenVertex& b = vertices[static_cast<size_t>(indices[t + 1])];
            const ScreenVertex& c = vertices[static_cast<size_t>(indices[t + 2])];
            const bool oneColour = a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a && a.r == c.r && a.g == c.g &&
                                   a.b == c.b && a.a == c.a;
            if (!oneColour) continue;
            drawWithSdl(sdlFrom, t);
            SettleSdl();
            const bool filled = texture ? FillTriangle(directTarget, texture->Pixels().data(), texture->Width(),
                                                       texture->Height(), a, b, c)
                                        : FillSolidTriangle(directTarget, a, b, c);
            sdlFrom = filled ? t + 3 : t;
        }
        drawWithSdl(sdlFrom, end);
    };
    const bool canCopy = tex != nullptr;
    float sx = 1.0f, sy = 1.0f;
    SDL_RenderGetScale(renderer.get(), &sx, &sy);
    const bool unscaled = sx == 1.0f && sy == 1.0f;
    const bool canPreScale = canCopy && softwareScaling && !texture->nearestFilter && unscaled;
    // beyond the output in drawing coordinates: nothing of it shows (a render scale could show more)
    const PixelSize output = unscaled ? OutputSize() : PixelSize{1 << 30, 1 << 30};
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
                               static_cast<int>((uv[2] - uv[0]) * tw + 0.5f),
                               static_cast<int>((uv[3] - uv[1]) * th + 0.5f)};
            const bool plain = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
            const int flip = (fx ? SDL_FLIP_HORIZONTAL : 0) | (fy ? SDL_FLIP_VERTICAL : 0);
            // the software renderer truncates the destination to whole pixels
            const SDL_Rect whole{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                                 static_cast<int>(dst.h)};
            // panels parked off screen draw nothing: no scaled copy is made or kept for them
            if (whole.x >= output.width || whole.y >= output.height || dst.x + dst.w <= 0.0f || dst.y + dst.h <= 0.0f) {
                i += 6;
                runStart = i;
                continue;
            }
            const SDL_Rect bounds{0, 0, texture->Width(), texture->Height()};
            SDL_Rect area;
            const Scaled* pre = nullptr;
            if (canPreScale && !flip && whole.w > 0 && whole.h > 0 && SDL_IntersectRect(&src, &bounds, &area) &&
                (area.w != whole.w || area.h != whole.h)) {
                const uint32_t tint = uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | c.a;
                pre = ScaledCopy(*texture,
                                 ScaledKey{texture->Id(), area.x, area.y, area.w, area.h, whole.w, whole.h, tint});
            }
            // pixels kept for our own target are drawn only there
            if (pre && !pre->texture && !fillHere) pre = nullptr;
            if (pre && clearPending && !pre->pieces.empty()) {
                const Piece& p = pre->pieces.front();
                if (p.opaque && whole.x + p.x <= 0 && whole.y + p.y <= 0 && whole.x + p.x + p.w >= output.width &&
                    whole.y + p.y + p.h >= output.height)
                    clearPending = false; // every pixel is about to be copied over
            }
            ApplyClear();
            if (pre && !pre->texture) {
                // SDL's blit, done here: opaque rows copied whole, the blend four pixels at a time
                SettleSdl();
                for (const Piece& p : pre->pieces)
                    CopyPixels(directTarget, pre->pixels.data() + static_cast<ptrdiff_t>(p.y) * whole.w + p.x, whole.w,
                               whole.x + p.x, whole.y + p.y, p.w, p.h, p.opaque);
                i += 6;
                runStart = i;
                continue;
            }
            sdlQueued = true;
            if (pre) {
                SDL_Texture* kept = pre->texture.get();
                bool opaque = false;
                for (const Piece& p : pre->pieces) {
                    if (p.opaque != opaque) {
                        SDL_SetTextureBlendMode(kept, p.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                        opaque = p.opaque;
                    }
                    const SDL_Rect from{p.x, p.y, p.w, p.h}, to{whole.x + p.x, whole.y + p.y, p.w, p.h};
                    if (SDL_RenderCopy(renderer.get(), kept, &from, &to) < 0) fail();
                }
                if (opaque) SDL_SetTextureBlendMode(kept, SDL_BLENDMODE_BLEND);
                i += 6;
                runStart = i;
                continue;
            }
            const bool inside = src.x >= 0 && src.y >= 0 && src.x + src.w <= bounds.w && src.y + src.h <= bounds.h;
            if (fillHere && !flip && inside && src.w > 0 && src.h > 0 && src.w == whole.w && src.h == whole.h) {
                // a 1:1 copy (text, icons at their own size), blended here as SDL's blitter does
                SettleSdl();
                CopyTexels(directTarget, texture->Pixels().data(), texture->Width(), texture->Height(), src.x, src.y,
                           src.w, src.h, whole.x, whole.y,
                           uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | c.a);
                i += 6;
                runStart = i;
                continue;
            }
            SDL_Texture* copyTex = plain ? tex : UploadTinted(*texture);
            SDL_SetTextureColorMod(copyTex, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(copyTex, c.a);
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
    ApplyClear();
    rgba.resize(static_cast<size_t>(size.width) * size.height * 4);
    if (SDL_RenderReadPixels(renderer.get(), nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), size.width * 4) != 0) {
        Log::Error("cannot read the frame: {}", SDL_GetError());
        return false;
    }
    return true;
}

void SdlRenderer::EndFrame() {
    ++frame;
    // uploads of textures that no longer exist go soon (a level's atlases after a level change); others
    // after a while unused
    if (frame % 30 == 0) Sweep(frame % 120 == 0);
}

void SdlRenderer::Sweep(bool idle) {
    const long keepFrames = 600;
    auto unused = [&](uint64_t id, long lastUsed) {
        return (idle && frame - lastUsed > keepFrames) || !Texture::IsAlive(id);
    };
    std::erase_if(textures, [&](const auto& kv) { return unused(kv.first, kv.second.lastUsed); });
    for (auto it = scaledOrder.begin(); it != scaledOrder.end();) {
        auto entry = scaled.find(*it);
        if (entry == scaled.end() || unused(it->texture, entry->second.lastUsed)) {
            if (entry != scaled.end()) {
                if (entry->second.Kept()) scaledPixels -= static_cast<long>(it->dstW) * it->dstH;
                scaled.erase(entry);
            }
            it = scaledOrder.erase(it);
        } else {
            ++it;
        }
    }
}

namespace {

void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char (&type)[5], std::span<const uint8_t> data) {
    PutBe32(out, static_cast<uint32_t>(data.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBe32(out, libdeflate_crc32(0, &out[typeAt], 4 + data.size()));
}

// 8-bit RGBA, unfiltered rows: screenshots are for looking at, and encoding them here (rather than through
// SDL_image) lets every write and the final close be checked
std::optional<std::vector<uint8_t>> EncodePng(std::span<const uint8_t> rgba, PixelSize size) {
    const size_t stride = static_cast<size_t>(size.width) * 4;
    std::vector<uint8_t> rows((stride + 1) * static_cast<size_t>(size.height));
    for (int y = 0; y < size.height; ++y) {
        rows[y * (stride + 1)] = 0;
        std::memcpy(&rows[y * (stride + 1) + 1], rgba.data() + y * stride, stride);
    }
    std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> deflater(
        libdeflate_alloc_compressor(6), &libdeflate_free_compressor);
    if (!deflater) return std::nullopt;
    std::vector<uint8_t> idat(libdeflate_zlib_compress_bound(deflater.get(), rows.size()));
    const size_t packed = libdeflate_zlib_compress(deflater.get(), rows.data(), rows.size(), idat.data(), idat.size());
    if (packed == 0) return std::nullopt;
    idat.resize(packed);
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    PutBe32(ihdr, static_cast<uint32_t>(size.width));
    PutBe32(ihdr, static_cast<uint32_t>(size.height));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, no filter set, not interlaced
    PutChunk(png, "IHDR", ihdr);
    PutChunk(png, "IDAT", idat);
    PutChunk(png, "IEND", {});
    return png;
}

} // namespace

bool WritePng(const std::filesystem::path& path, std::span<const uint8_t> rgba, PixelSize size) {
    if (size.width <= 0 || size.height <= 0 || rgba.size() != static_cast<size_t>(size.width) * size.height * 4) {
        Log::Error("cannot write \"{}\": no frame to save", path.string());
        return false;
    }
    const auto png = EncodePng(rgba, size);
    if (!png) {
        Log::Error("cannot write \"{}\": the picture could not be compressed", path.string());
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        Log::Error("cannot write \"{}\": {}", path.string(), std::strerror(errno));
        return false;
    }
    // a full disk often shows only when the buffered bytes are flushed at the close
    const bool written = std::fwrite(png->data(), 1, png->size(), f) == png->size();
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        Log::Error("cannot write \"{}\": {}", path.string(), std::strerror(errno));
        std::error_code ec;
        if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec)))
            std::filesystem::remove(path, ec); // no half picture left behind (a device or link is left alone)
        return false;
    }
    return true;
}

} // namespace figura::engine
