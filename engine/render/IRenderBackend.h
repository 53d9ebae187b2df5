#pragma once

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace figura::engine {

/// Output size in pixels.
struct PixelSize {
    int width = 0;
    int height = 0;
    constexpr bool operator==(const PixelSize&) const = default;
};

/// A vertex in output pixels (y down), ready for the backend.
struct ScreenVertex {
    float x = 0.0f;
    float y = 0.0f;
    uint8_t r = 255, g = 255, b = 255, a = 255;
    float u = 0.0f;
    float v = 0.0f;
};

/// Executes what RenderDevice has validated and sorted. One frame: Clear, DrawTriangles..., Present.
/// Main thread only.
class IRenderBackend {
public:
    virtual ~IRenderBackend() = default;
    [[nodiscard]] virtual std::string_view Name() const = 0;
    [[nodiscard]] virtual PixelSize OutputSize() const = 0;
    virtual void Clear(Color color) = 0;
    /// Alpha-blended triangle list; `texture` may be null (white). False on a backend failure (logged once).
    virtual bool DrawTriangles(const Texture* texture, std::span<const ScreenVertex> vertices,
                               std::span<const int> indices) = 0;
    virtual void Present() = 0;
    /// The current frame as RGBA8 rows (before Present). False with one log line on failure.
    virtual bool ReadPixels(std::vector<uint8_t>& rgba, PixelSize& size) = 0;
    /// Gives back at once what the backend made for textures that no longer exist.
    virtual void DropReleasedUploads() {}
};

} // namespace figura::engine
