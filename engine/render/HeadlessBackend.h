#pragma once

#include "engine/render/IRenderBackend.h"

#include <memory>

struct SDL_Surface;

namespace figura::engine {

class SdlRenderer;

/// Draws with SDL's software renderer into a surface of a fixed size: no display needed
/// (SDL_VIDEODRIVER=dummy works), and the same frame gives the same pixels every run.
class HeadlessBackend final : public IRenderBackend {
public:
    HeadlessBackend(int width = 540, int height = 960);
    ~HeadlessBackend() override;

    [[nodiscard]] std::string_view Name() const override { return "headless"; }
    [[nodiscard]] PixelSize OutputSize() const override;
    void Clear(Color color) override;
    bool DrawTriangles(const Texture* texture, std::span<const ScreenVertex> vertices,
                       std::span<const int> indices) override;
    void Present() override;
    bool ReadPixels(std::vector<uint8_t>& rgba, PixelSize& size) override;
    void DropReleasedUploads() override;

private:
    struct SurfaceDeleter {
        void operator()(SDL_Surface* s) const;
    };
    std::unique_ptr<SDL_Surface, SurfaceDeleter> surface;
    std::unique_ptr<SdlRenderer> renderer; // declared after the surface: destroyed first
};

} // namespace figura::engine
