/*
 * Draws frames into an in-memory SDL surface by passing each call on to an SdlRenderer built over
 * it. The constructor makes the surface, then the software renderer on it; Present runs the queued
 * drawing, so the pixels are complete only after that or another flush.
 */
#include "engine/render/HeadlessBackend.h"

#include "engine/core/Log.h"
#include "engine/render/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>

namespace figura::engine {

void HeadlessBackend::SurfaceDeleter::operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }

HeadlessBackend::HeadlessBackend(int width, int height) {
    // Sizes are held to 1..8192, so 0 becomes 1 and 10000 becomes 8192.
    width = std::clamp(width, 1, 8192);
    height = std::clamp(height, 1, 8192);
    // ARGB8888 is the format SDL's fast blend blitters are written for
    surface.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_Renderer* r = surface ? SDL_CreateSoftwareRenderer(surface.get()) : nullptr;
    if (!r)
        Log::Error("cannot make the headless {}x{} renderer: {}; nothing will be drawn", width, height, SDL_GetError());
    // Made even when r is null, so the forwarding methods need no null check of their own.
    renderer = std::make_unique<SdlRenderer>(r);
    renderer->SetSoftwareTarget(surface.get());
}

HeadlessBackend::~HeadlessBackend() { renderer.reset(); }

// A failed surface reports 0x0.
PixelSize HeadlessBackend::OutputSize() const { return surface ? PixelSize{surface->w, surface->h} : PixelSize{}; }
void HeadlessBackend::Clear(Color color) { renderer->Clear(color); }
bool HeadlessBackend::DrawTriangles(const Texture* texture, std::span<const ScreenVertex> vertices,
                                    std::span<const int> indices) {
    return renderer->DrawTriangles(texture, vertices, indices);
}
void HeadlessBackend::Present() {
    // the software renderer queues commands; this runs them into the surface
    renderer->Flush();
    // Get is null when creation failed, so the present is skipped.
    if (renderer->Get()) SDL_RenderPresent(renderer->Get());
    renderer->EndFrame();
}
void HeadlessBackend::DropReleasedUploads() { renderer->DropReleasedUploads(); }
bool HeadlessBackend::ReadPixels(std::vector<uint8_t>& rgba, PixelSize& size) {
    return renderer->ReadPixels(rgba, size);
}

} // namespace figura::engine
