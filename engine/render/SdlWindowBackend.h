#pragma once

#include "engine/render/IRenderBackend.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace figura::engine {

class SdlRenderer;

/// A real window (resizable, high-DPI aware) with an accelerated renderer, falling back to the software
/// one. Output size follows the window's drawable size in pixels.
class SdlWindowBackend final : public IRenderBackend {
public:
    struct Desc {
        std::string title = "figura";
        int width = 540;  ///< points
        int height = 960; ///< points
        bool resizable = true;
        bool highDpi = true;
        bool software = false;
        bool vsync = true;
    };
    /// Null with one log line when no window or renderer can be made. Needs SDL video initialised.
    static std::unique_ptr<SdlWindowBackend> Create(const Desc& desc);
    ~SdlWindowBackend() override;

    [[nodiscard]] std::string_view Name() const override { return name; }
    [[nodiscard]] PixelSize OutputSize() const override;
    void Clear(Color color) override;
    bool DrawTriangles(const Texture* texture, std::span<const ScreenVertex> vertices,
                       std::span<const int> indices) override;
    void Present() override;
    bool ReadPixels(std::vector<uint8_t>& rgba, PixelSize& size) override;

    [[nodiscard]] SDL_Window* Window() const { return window.get(); }

private:
    SdlWindowBackend() = default;
    struct WindowDeleter {
        void operator()(SDL_Window* w) const;
    };
    std::unique_ptr<SDL_Window, WindowDeleter> window;
    std::unique_ptr<SdlRenderer> renderer; // declared after the window: destroyed first
    std::string name = "window";
    bool videoRef = false;
};

} // namespace figura::engine
