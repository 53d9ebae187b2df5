/*
 * Opens an SDL window with a renderer on it and keeps the drawing inside a centred frame whose
 * aspect stays within the configured limits. A frame runs as Clear, DrawTriangles, Present: Clear
 * paints the border everywhere and narrows SDL's viewport to the frame, the triangles follow, and
 * Present shows the result and widens the viewport again. That viewport is the state these calls
 * share. The frame is worked out from the current drawable size whenever it is needed, so a resize
 * takes effect at the next Clear.
 */
#include "engine/render/SdlWindowBackend.h"

#include "engine/core/Log.h"
#include "engine/render/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace figura::engine {

namespace {

// Clamping comes before the cast, so values outside 0 to 1 cannot wrap; adding 0.5 rounds to
// nearest, so 0.5 gives 127.5 + 0.5 = 128.
Uint8 Byte(float v) { return static_cast<Uint8>(v <= 0.0f ? 0 : v >= 1.0f ? 255 : v * 255.0f + 0.5f); }

} // namespace

FrameRect LetterboxFrame(PixelSize full, float minAspect, float maxAspect) {
    FrameRect r{0, 0, std::max(full.width, 0), std::max(full.height, 0)};
    // An empty side would leave no usable aspect to divide out below.
    if (r.width == 0 || r.height == 0) return r;
    const float aspect = static_cast<float>(r.width) / static_cast<float>(r.height);
    // For 1920x1080 with maxAspect 0.5, the width becomes 1080 * 0.5 = 540 and x ends up as (1920
    // - 540) / 2 = 690.
    if (maxAspect > 0.0f && aspect > maxAspect) {
        // too wide: bars left and right
        r.width = std::max(1, static_cast<int>(std::lround(static_cast<float>(r.height) * maxAspect)));
    } else if (minAspect > 0.0f && aspect < minAspect) {
        // too tall: bars above and below
        r.height = std::max(1, static_cast<int>(std::lround(static_cast<float>(r.width) / minAspect)));
    }
    // Integer halving leaves an odd spare pixel to the right or bottom bar.
    r.x = (full.width - r.width) / 2;
    r.y = (full.height - r.height) / 2;
    return r;
}

void SdlWindowBackend::WindowDeleter::operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }

std::unique_ptr<SdlWindowBackend> SdlWindowBackend::Create(const Desc& desc) {
    // the window holds its own reference on the video subsystem, so it can outlive the Display
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error("cannot start SDL video: {}", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlWindowBackend> b(new SdlWindowBackend());
    // Set as soon as the subsystem is held: each early return below destroys b, and its destructor
    // gives the reference back only when this is true.
    b->videoRef = true;
    b->minAspect = desc.minAspect;
    b->maxAspect = desc.maxAspect;
    b->border = desc.border;
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (desc.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    // full screen from the start, before the renderer sizes its buffers
    if (desc.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    b->fullscreen = desc.fullscreen;
    const int x = desc.x == CENTERED ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : desc.x;
    const int y = desc.y == CENTERED ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : desc.y;
    b->window.reset(SDL_CreateWindow(desc.title.c_str(), x, y, desc.width, desc.height, flags));
    if (!b->window) {
        Log::Error("cannot open a {}x{} window: {}", desc.width, desc.height, SDL_GetError());
        return nullptr;
    }
    // The error_code overload makes a failed lookup count as "no file" instead of throwing, so a
    // bad icon never stops the window from opening.
    if (std::error_code ec; !desc.iconFile.empty() && std::filesystem::is_regular_file(desc.iconFile, ec)) {
        if (const auto icon = Texture::LoadFile(desc.iconFile)) {
            const auto px = icon->Pixels();
            // The surface borrows the icon's pixels rather than copying them, so it must be freed
            // before `icon` goes out of scope.
            SDL_Surface* s =
                SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(px.data()), icon->Width(), icon->Height(), 32,
                                                   icon->Width() * 4, SDL_PIXELFORMAT_RGBA32);
            if (s) SDL_SetWindowIcon(b->window.get(), s);
            SDL_FreeSurface(s);
        }
    }
    SDL_Renderer* r = nullptr;
    if (!desc.software) {
        r = SDL_CreateRenderer(b->window.get(), -1,
                               static_cast<Uint32>(SDL_RENDERER_ACCELERATED) |
                                   (desc.vsync ? static_cast<Uint32>(SDL_RENDERER_PRESENTVSYNC) : 0u));
        if (!r) Log::Warn("no accelerated renderer ({}); using the software one", SDL_GetError());
    }
    // Reached both when software was asked for and when the accelerated attempt failed.
    if (!r) r = SDL_CreateRenderer(b->window.get(), -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        Log::Error("cannot make a renderer for the window: {}", SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(r, &info) == 0 && info.name) b->name = std::string("window/") + info.name;
    b->renderer = std::make_unique<SdlRenderer>(r);
    return b;
}

SdlWindowBackend::~SdlWindowBackend() {
    // The SDL renderer is tied to its window, and both need the video subsystem, so they go in
    // this order.
    renderer.reset();
    window.reset();
    if (videoRef) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

PixelSize SdlWindowBackend::DrawableSize() const { return renderer ? renderer->OutputSize() : PixelSize{}; }

FrameRect SdlWindowBackend::Frame() const { return LetterboxFrame(DrawableSize(), minAspect, maxAspect); }

PixelSize SdlWindowBackend::OutputSize() const {
    const FrameRect f = Frame();
    return {f.width, f.height};
}

bool SdlWindowBackend::SetFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window.get(), on ? static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP) : 0u) != 0) {
        Log::Warn("cannot turn full screen {}: {}", on ? "on" : "off", SDL_GetError());
        return false;
    }
    // Updated only after SDL agrees, so a refusal leaves IsFullscreen at its former answer.
    fullscreen = on;
    return true;
}

void SdlWindowBackend::Clear(Color color) {
    SDL_Renderer* r = renderer->Get();
    if (!r) return;
    // the border fills the whole drawable area; the game then draws inside its frame
    SDL_RenderSetViewport(r, nullptr);
    renderer->Clear(border);
    const FrameRect f = Frame();
    const SDL_Rect rect{f.x, f.y, f.width, f.height};
    SDL_RenderSetViewport(r, &rect);
    SDL_SetRenderDrawColor(r, Byte(color.r), Byte(color.g), Byte(color.b), 255);
    // A null rect fills the current viewport, which is the frame; SDL_RenderClear ignores the
    // viewport and would paint over the border.
    SDL_RenderFillRect(r, nullptr);
}

bool SdlWindowBackend::DrawTriangles(const Texture* texture, std::span<const ScreenVertex> vertices,
                                     std::span<const int> indices) {
    return renderer->DrawTriangles(texture, vertices, indices);
}

void SdlWindowBackend::Present() {
    SDL_RenderPresent(renderer->Get());
    // SDL moves pointer events into the viewport as they are queued; the display does that itself, so
    // the viewport is the whole window between frames
    SDL_RenderSetViewport(renderer->Get(), nullptr);
    renderer->EndFrame();
}

void SdlWindowBackend::DropReleasedUploads() {
    if (renderer) renderer->DropReleasedUploads();
}

bool SdlWindowBackend::ReadPixels(std::vector<uint8_t>& rgba, PixelSize& size) {
    SDL_Renderer* r = renderer->Get();
    SDL_Rect frame{};
    // The frame's viewport is saved and put back, so a read between Clear and Present does not
    // shift later drawing.
    if (r) SDL_RenderGetViewport(r, &frame);
    if (r) SDL_RenderSetViewport(r, nullptr);
    const bool ok = renderer->ReadPixels(rgba, size);
    if (r) SDL_RenderSetViewport(r, &frame);
    return ok;
}

} // namespace figura::engine
