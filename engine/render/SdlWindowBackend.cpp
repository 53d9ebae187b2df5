#include "engine/render/SdlWindowBackend.h"

#include "engine/core/Log.h"
#include "engine/render/SdlRenderer.h"

#include <SDL.h>

namespace figura::engine {

void SdlWindowBackend::WindowDeleter::operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }

std::unique_ptr<SdlWindowBackend> SdlWindowBackend::Create(const Desc& desc) {
    // the window holds its own reference on the video subsystem, so it can outlive the Display
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error("cannot start SDL video: {}", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlWindowBackend> b(new SdlWindowBackend());
    b->videoRef = true;
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (desc.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    b->window.reset(SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, desc.width,
                                     desc.height, flags));
    if (!b->window) {
        Log::Error("cannot open a {}x{} window: {}", desc.width, desc.height, SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* r = nullptr;
    if (!desc.software) {
        r = SDL_CreateRenderer(b->window.get(), -1,
                               static_cast<Uint32>(SDL_RENDERER_ACCELERATED) | (desc.vsync ? static_cast<Uint32>(SDL_RENDERER_PRESENTVSYNC) : 0u));
        if (!r) Log::Warn("no accelerated renderer ({}); using the software one", SDL_GetError());
    }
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
    renderer.reset();
    window.reset();
    if (videoRef) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

PixelSize SdlWindowBackend::OutputSize() const { return renderer ? renderer->OutputSize() : PixelSize{}; }
void SdlWindowBackend::Clear(Color color) { renderer->Clear(color); }
bool SdlWindowBackend::DrawTriangles(const Texture* texture, std::span<const ScreenVertex> vertices,
                                     std::span<const int> indices) {
    return renderer->DrawTriangles(texture, vertices, indices);
}
void SdlWindowBackend::Present() {
    SDL_RenderPresent(renderer->Get());
    renderer->EndFrame();
}
bool SdlWindowBackend::ReadPixels(std::vector<uint8_t>& rgba, PixelSize& size) { return renderer->ReadPixels(rgba, size); }

} // namespace figura::engine
