// Frame: Drawable components submit into the pending world and screen batches (plain vertex and index
// arrays plus one item per submission). Render sorts item indices (world: layer, order, sequence; screen:
// key, sequence), converts vertices to output pixels and merges neighbouring items that share a texture
// into one backend call. The drawn batches are kept until the next frame so a screenshot can redraw them.
#include "engine/render/RenderDevice.h"

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Drawable.h"
#include "engine/render/SdlRenderer.h"

#include <algorithm>
#include <cmath>

namespace figura::engine {

namespace {

uint8_t ToByte(float v) {
    // Written as a negated test so NaN also gives 0; converting NaN to an integer is undefined.
    // Above this, 0.5 becomes 127.5 + 0.5, so 128.
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

} // namespace

RenderDevice::RenderDevice(std::shared_ptr<IRenderBackend> b) : backend(std::move(b)) {
    FIGURA_ASSERT(backend != nullptr, "RenderDevice needs a backend");
}

RenderDevice::~RenderDevice() = default;

PixelSize RenderDevice::ScreenSize() const { return backend ? backend->OutputSize() : PixelSize{}; }

// Finds the first problem only, indices before vertices, so a bad submission costs one log line.
// Colours are not checked here because ToByte bounds them later.
bool RenderDevice::Validate(std::span<const Vertex> vertices, std::span<const uint32_t> indices, const char* what) {
    const char* problem = nullptr;
    if (indices.size() % 3 != 0) problem = "index count is not a multiple of 3";
    else
        for (uint32_t i : indices)
            if (i >= vertices.size()) {
                problem = "an index is past the last vertex";
                break;
            }
    if (!problem)
        for (const Vertex& v : vertices)
            if (!IsFinite(v.position) || !IsFinite(v.uv)) {
                problem = "a vertex is not finite";
                break;
            }
    if (!problem) return true;
    // Counted in the stats being built, which become LastStats when the next frame has been drawn.
    ++building.rejected;
    Log::Error("{} geometry dropped: {} ({} vertices, {} indices)", what, problem, vertices.size(), indices.size());
    return false;
}

// Copies the geometry to the end of the batch and records where it lies. Indices stay relative to
// the item's own first vertex: a second quad gets firstVertex 4 and firstIndex 6 but keeps indices
// 0 to 3, and Flush adds the offset.
void RenderDevice::Append(Batch& batch, const std::shared_ptr<const Texture>& texture, std::span<const Vertex> vertices,
                          std::span<const uint32_t> indices, int layer, int sortOrder) {
    Item item;
    item.texture = texture.get();
    item.firstVertex = static_cast<uint32_t>(batch.vertices.size());
    item.vertexCount = static_cast<uint32_t>(vertices.size());
    item.firstIndex = static_cast<uint32_t>(batch.indices.size());
    item.indexCount = static_cast<uint32_t>(indices.size());
    item.layer = layer;
    item.order = sortOrder;
    // World and screen share this counter, so numbers in one batch may have gaps but still rise in
    // submission order.
    item.sequence = sequence++;
    batch.vertices.insert(batch.vertices.end(), vertices.begin(), vertices.end());
    batch.indices.insert(batch.indices.end(), indices.begin(), indices.end());
    batch.items.push_back(item);
    // The item holds a bare pointer; this list is what keeps the texture alive. Only the last
    // entry is compared, so A, A, B, A stores A, B, A, which costs an extra reference and nothing
    // else.
    if (texture && (keepAlive.empty() || keepAlive.back() != texture)) keepAlive.push_back(texture);
}

bool RenderDevice::SubmitWorld(const std::shared_ptr<const Texture>& texture, std::span<const Vertex> vertices,
                               std::span<const uint32_t> indices, SortKey key) {
    if (!Validate(vertices, indices, "world")) return false;
    // Checked after validation, so bad vertices are rejected even when there are no indices.
    if (indices.empty()) return true;
    Append(world, texture, vertices, indices, key.layer.value, key.order);
    return true;
}

bool RenderDevice::SubmitScreen(const std::shared_ptr<const Texture>& texture, std::span<const Vertex> vertices,
                                std::span<const uint32_t> indices, int sortKey) {
    if (!Validate(vertices, indices, "screen")) return false;
    if (indices.empty()) return true;
    // The layer is a filler 0, as screen items are sorted without it.
    Append(screen, texture, vertices, indices, 0, sortKey);
    return true;
}

void RenderDevice::Render(Scene& scene) {
    // AllComponents may not change while drawing: Draw only submits
    for (Component* c : scene.AllComponents()) {
        if (!c->IsActiveAndEnabled()) continue;
        if (auto* d = dynamic_cast<Drawable*>(c)) d->Draw(*this);
    }
    RenderFrame(&scene, Camera::Main(scene));
}

// Sorts the pending batches, swaps them into the drawn set, lets go of the previous frame's
// textures, then draws and presents. The clear colour and view are stored beside the batches so
// that ReadFrame can repeat the frame without the scene or camera.
void RenderDevice::RenderFrame(Scene* scene, const Camera* camera) {
    const PixelSize size = ScreenSize();
    drawnClear = camera ? camera->backgroundColor : fallbackClearColor;
    drawnView = camera ? camera->WorldToScreenMatrix(size) : Mat23{};
    hasCamera = camera != nullptr;

    auto sortItems = [](Batch& b, bool byLayer) {
        std::stable_sort(b.items.begin(), b.items.end(), [byLayer](const Item& x, const Item& y) {
            if (byLayer && x.layer != y.layer) return x.layer < y.layer;
            if (x.order != y.order) return x.order < y.order;
            // Sequence numbers differ within a batch, so equal layer and order always fall back to
            // submission order.
            return x.sequence < y.sequence;
        });
    };
    sortItems(world, true);
    sortItems(screen, false);

    // After the swap the pending side holds the previous frame; clearing it empties the vectors
    // but leaves their capacity for the next submissions.
    std::swap(drawnWorld, world);
    std::swap(drawnScreen, screen);
    std::swap(drawnKeepAlive, keepAlive);
    world.Clear();
    screen.Clear();
    // Drops the device's hold on the previous frame's textures. This has to come before the asset
    // release below, or they would still be referenced there.
    keepAlive.clear();
    sequence = 0;
    // the last frame no longer holds its pictures: what the cache releases now, and released since, goes
    // from the backend before this frame uploads the new ones (a level change), not at its next sweep
    if (Assets* assets = scene ? scene->GetSystem<Assets>() : nullptr) {
        assets->ReleaseAskedBeforeDrawing();
        // The counter is compared with the last one seen, so the backend is asked to drop uploads
        // only in frames where it has changed.
        if (assets->Releases() != releasesSeen) {
            releasesSeen = assets->Releases();
            backend->DropReleasedUploads();
        }
    }

    building.worldItems = static_cast<int>(drawnWorld.items.size());
    building.screenItems = static_cast<int>(drawnScreen.items.size());
    // Also discards calls counted by a ReadFrame redraw since the last frame. The rejected count
    // is left alone because it was gathered while this frame's geometry was submitted.
    building.drawCalls = 0;
    hasDrawn = true;
    Draw();
    stats = building;
    building = {};
    backend->Present();
}

void RenderDevice::Draw() {
    backend->Clear(drawnClear);
    // without a camera nothing in the world is visible
    if (hasCamera) Flush(drawnWorld, drawnView);
    // Screen vertices are already in output pixels, so they go through the default matrix.
    Flush(drawnScreen, Mat23{});
}

// Walks the sorted items and sends each run with one texture as a single call: textures A, A, B, A
// make three calls, since joining the last A to the first two would break the draw order.
void RenderDevice::Flush(const Batch& batch, const Mat23& toScreen) {
    size_t i = 0;
    const size_t n = batch.items.size();
    while (i < n) {
        const Texture* tex = batch.items[i].texture;
        scratchVertices.clear();
        scratchIndices.clear();
        // neighbours in draw order with the same texture go out as one call
        for (; i < n && batch.items[i].texture == tex; ++i) {
            const Item& it = batch.items[i];
            // Moves an item's indices past the vertices already gathered: index 2 of a second quad
            // becomes 4 + 2 = 6.
            const int base = static_cast<int>(scratchVertices.size());
            for (uint32_t k = 0; k < it.vertexCount; ++k) {
                const Vertex& v = batch.vertices[it.firstVertex + k];
                const Vec2 p = toScreen.Apply(v.position);
                scratchVertices.push_back({p.x, p.y, ToByte(v.color.r), ToByte(v.color.g), ToByte(v.color.b),
                                           ToByte(v.color.a), v.uv.x, v.uv.y});
            }
            for (uint32_t k = 0; k < it.indexCount; ++k)
                scratchIndices.push_back(base + static_cast<int>(batch.indices[it.firstIndex + k]));
        }
        ++building.drawCalls;
        backend->DrawTriangles(tex, scratchVertices, scratchIndices);
    }
}

bool RenderDevice::ReadFrame(std::vector<uint8_t>& rgba, PixelSize& size) {
    if (!hasDrawn) {
        Log::Error("no frame has been drawn yet; nothing to read");
        return false;
    }
    // Draws the stored batches again before reading, because the frame was already presented and
    // pixels must be read before a present. The textures are still held by drawnKeepAlive.
    Draw();
    return backend->ReadPixels(rgba, size);
}

bool RenderDevice::SaveScreenshot(const std::filesystem::path& path) {
    std::vector<uint8_t> rgba;
    PixelSize size;
    if (!ReadFrame(rgba, size)) {
        Log::Error("screenshot \"{}\" not written", path.string());
        return false;
    }
    return WritePng(path, rgba, size);
}

} // namespace figura::engine
