#pragma once

#include "engine/core/Math.h"
#include "engine/core/SceneSystem.h"
#include "engine/render/IRenderBackend.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/Texture.h"
#include "engine/render/Vertex.h"

#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace figura::engine {

class Camera;

/// The drawing front end, reached as scene.GetSystem<RenderDevice>(). Each frame (Scene::Render) it asks
/// every Drawable component to submit, sorts world items by sorting layer, order, then submission order,
/// draws them through the main camera, then draws screen items (pixels, y down) by their sort key, then
/// submission order, and presents. Geometry may also be submitted at any time during the frame.
/// Submissions are validated (index count a multiple of 3, indices in range, finite positions); a bad one
/// is dropped with one log line; nothing to draw is success. Main thread only.
class RenderDevice : public SceneSystem {
public:
    explicit RenderDevice(std::shared_ptr<IRenderBackend> backend);
    ~RenderDevice() override;

    /// World-space triangles (world units, y up). `texture` may be null (flat colour); it is kept alive
    /// until the frame is drawn. Returns false (one log line) when the geometry is invalid.
    bool SubmitWorld(const std::shared_ptr<const Texture>& texture, std::span<const Vertex> vertices,
                     std::span<const uint32_t> indices, SortKey key);
    /// Screen-space triangles (pixels, y down, origin top-left), drawn over the world. Lower sortKey first.
    bool SubmitScreen(const std::shared_ptr<const Texture>& texture, std::span<const Vertex> vertices,
                      std::span<const uint32_t> indices, int sortKey = 0);

    /// Collects, sorts and draws the frame, then presents.
    void Render(Scene& scene) override;
    /// Draws the frame with the given camera (null: clear colour only, screen items still drawn).
    void RenderFrame(Scene* scene, const Camera* camera);

    /// Writes the last drawn frame to a PNG (it is drawn again, not presented). False with one log line.
    bool SaveScreenshot(const std::filesystem::path& path);
    /// The last drawn frame as RGBA8 rows (tests probe pixels).
    bool ReadFrame(std::vector<uint8_t>& rgba, PixelSize& size);

    /// Output size in pixels (changes when the window is resized).
    [[nodiscard]] PixelSize ScreenSize() const;
    [[nodiscard]] IRenderBackend& Backend() const { return *backend; }
    /// Clear colour when no camera is found.
    Color fallbackClearColor{0.0f, 0.0f, 0.0f, 1.0f};

    /// Items drawn and draw calls made in the last frame.
    struct Stats {
        int worldItems = 0;
        int screenItems = 0;
        int drawCalls = 0;
        int rejected = 0;
    };
    [[nodiscard]] const Stats& LastStats() const { return stats; }

private:
    struct Item {
        const Texture* texture = nullptr;
        uint32_t firstVertex = 0;
        uint32_t vertexCount = 0;
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
        int layer = 0;
        int order = 0;
        uint32_t sequence = 0;
    };
    struct Batch {
        std::vector<Vertex> vertices;
        std::vector<uint32_t> indices;
        std::vector<Item> items;
        void Clear() {
            vertices.clear();
            indices.clear();
            items.clear();
        }
    };
    bool Validate(std::span<const Vertex> vertices, std::span<const uint32_t> indices, const char* what);
    void Append(Batch& batch, const std::shared_ptr<const Texture>& texture, std::span<const Vertex> vertices,
                std::span<const uint32_t> indices, int layer, int order);
    void Draw();
    void Flush(const Batch& batch, const Mat23& toScreen);

    std::shared_ptr<IRenderBackend> backend;
    uint64_t releasesSeen = 0;
    Batch world;
    Batch screen;
    Batch drawnWorld;
    Batch drawnScreen;
    Color drawnClear{};
    Mat23 drawnView{};
    bool hasDrawn = false;
    bool hasCamera = false;
    std::vector<std::shared_ptr<const Texture>> keepAlive;
    std::vector<std::shared_ptr<const Texture>> drawnKeepAlive;
    std::vector<ScreenVertex> scratchVertices;
    std::vector<int> scratchIndices;
    uint32_t sequence = 0;
    Stats stats;
    Stats building;
};

} // namespace figura::engine
