#pragma once

#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/render/Vertex.h"

#include <memory>
#include <span>
#include <vector>

namespace figura::engine {

class FontCache;

/// Screen-space triangles (pixels, y down) collected from the graphics of one canvas, in draw order, as
/// runs of one texture each. Buffers are reused from frame to frame.
class UiMesh {
public:
    struct Run {
        std::shared_ptr<const Texture> texture; ///< null: flat colour
        uint32_t firstVertex = 0;
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
    };

    void Clear();
    /// Clip box for what follows (screen pixels); set by the renderer per element.
    void SetClip(const Rect* clip);

    /// An axis-aligned (in element space) quad: `local` in element units mapped through `toScreen`, uv over
    /// the texture (u0,v0 top-left .. u1,v1 bottom-right). Clipped to the clip box when the mapping keeps
    /// axes aligned.
    void AddQuad(const std::shared_ptr<const Texture>& texture, const Mat23& toScreen, Rect local, Rect uv,
                 Color color);
    /// A fan around vertex 0 (already in screen pixels); not clipped.
    void AddFan(const std::shared_ptr<const Texture>& texture, std::span<const Vertex> screenVertices);

    [[nodiscard]] const std::vector<Vertex>& Vertices() const { return vertices; }
    [[nodiscard]] const std::vector<uint32_t>& Indices() const { return indices; }
    [[nodiscard]] const std::vector<Run>& Runs() const { return runs; }

    /// Fonts for text graphics; may be null (texts then draw nothing).
    FontCache* fonts = nullptr;

private:
    Run& RunFor(const std::shared_ptr<const Texture>& texture);

    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<Run> runs;
    Rect clip{};
    bool clipped = false;
};

} // namespace figura::engine
