#pragma once

#include "engine/render/IRenderBackend.h"

#include <filesystem>
#include <memory>
#include <string>

struct SDL_Window;

namespace figura::engine {

class SdlRenderer;

/// Where the game's frame sits inside the window's drawable area (pixels, y down).
struct FrameRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    constexpr bool operator==(const FrameRect&) const = default;
};

/// The largest rect of `full` whose width/height lies in [minAspect, maxAspect], centred. A limit of 0 is
/// no limit.
[[nodiscard]] FrameRect LetterboxFrame(PixelSize full, float minAspect, float maxAspect);

/// A real window (resizable, high-DPI aware) with an accelerated renderer, falling back to the software
/// one. The game draws into a frame of the drawable area kept within the configured aspects; the rest is
/// a plain border. Output size is that frame's size in pixels.
class SdlWindowBackend final : public IRenderBackend {
public:
    static constexpr int CENTERED = -1000000; ///< position: centred on the display
    struct Desc {
        std::string title = "figura";
        int width = 540;         ///< points
        int height = 960;        ///< points
        int x = CENTERED;        ///< points
        int y = CENTERED;        ///< points
        bool fullscreen = false; ///< desktop full screen (no mode switch)
        bool resizable = true;
        bool highDpi = true;
        bool software = false;
        bool vsync = true;
        /// Width/height limits of the game's frame; 0 is no limit.
        float minAspect = 0.0f;
        float maxAspect = 0.0f;
        Color border{0.09f, 0.08f, 0.1f, 1.0f};
        /// PNG shown as the window's icon; empty or unreadable: the desktop's default.
        std::filesystem::path iconFile;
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
    /// The whole window, border included: what the player sees.
    bool ReadPixels(std::vector<uint8_t>& rgba, PixelSize& size) override;
    void DropReleasedUploads() override;

    [[nodiscard]] SDL_Window* Window() const { return window.get(); }
    /// The game's frame inside the drawable area.
    [[nodiscard]] FrameRect Frame() const;
    /// The drawable area in pixels.
    [[nodiscard]] PixelSize DrawableSize() const;
    /// Desktop full screen on or off; false (logged) when the platform refuses.
    bool SetFullscreen(bool on);
    [[nodiscard]] bool IsFullscreen() const { return fullscreen; }

private:
    SdlWindowBackend() = default;
    struct WindowDeleter {
        void operator()(SDL_Window* w) const;
    };
    std::unique_ptr<SDL_Window, WindowDeleter> window;
    std::unique_ptr<SdlRenderer> renderer; // declared after the window: destroyed first
    std::string name = "window";
    float minAspect = 0.0f;
    float maxAspect = 0.0f;
    Color border;
    bool fullscreen = false;
    bool videoRef = false;
};

} // namespace figura::engine
