/*
 * Builds one vertex and index list for a canvas, cut into runs that each hold a single texture.
 * Quads are mapped to the screen, clipped or dropped against the current clip box, and appended;
 * fans are appended as they come. Both go through RunFor, which continues the last run or starts a
 * new one, so draw order is kept. The clip box is state that stays in force until the next SetClip
 * or Clear.
 */
#include "engine/ui/UiMesh.h"

#include <algorithm>
#include <cmath>

namespace figura::engine {

// Emptying the vectors keeps their capacity for the next frame, while the cleared runs let go of
// their shared textures.
void UiMesh::Clear() {
    vertices.clear();
    indices.clear();
    runs.clear();
    clipped = false;
}

// The box is copied, so the pointer need not outlive the call; null turns clipping off.
void UiMesh::SetClip(const Rect* c) {
    clipped = c != nullptr;
    if (c) clip = *c;
}

// Only the last run is compared, so textures A, B, A give three runs; merging the two A runs would
// change the draw order. The reference holds until another run is added.
UiMesh::Run& UiMesh::RunFor(const std::shared_ptr<const Texture>& texture) {
    // vertex indices are relative to the run, so a run's slice can be submitted on its own
    if (runs.empty() || runs.back().texture != texture)
        runs.push_back({texture, static_cast<uint32_t>(vertices.size()), static_cast<uint32_t>(indices.size()), 0});
    return runs.back();
}

void UiMesh::AddQuad(const std::shared_ptr<const Texture>& texture, const Mat23& m, Rect local, Rect uv, Color color) {
    if (local.w <= 0.0f || local.h <= 0.0f) return;
    // corners in screen space: p0 bottom-left .. p2 top-right of the element-space box
    Vec2 p0 = m.Apply({local.x, local.y});
    Vec2 p2 = m.Apply({local.x + local.w, local.y + local.h});
    float u0 = uv.x, u1 = uv.x + uv.w, vTop = uv.y, vBottom = uv.y + uv.h;
    const bool aligned = std::fabs(m.b) < 1e-6f && std::fabs(m.c) < 1e-6f;
    if (clipped && aligned) {
        // screen box with its uv at each edge
        float x0 = p0.x, x1 = p2.x, ua = u0, ub = u1;
        // A mirrored mapping reverses the edges. Swapping the uv with them keeps the picture
        // mirrored while the clipping below can rely on ordered edges.
        if (x0 > x1) std::swap(x0, x1), std::swap(ua, ub);
        float yTop = p2.y, yBot = p0.y, va = vTop, vb = vBottom; // y down: top has the smaller y
        if (yTop > yBot) std::swap(yTop, yBot), std::swap(va, vb);
        const float cx0 = std::max(x0, clip.x), cx1 = std::min(x1, clip.x + clip.w);
        const float cy0 = std::max(yTop, clip.y), cy1 = std::min(yBot, clip.y + clip.h);
        // This also catches a box of zero width or height on screen, so the divisions by w and h
        // below never see zero.
        if (cx0 >= cx1 || cy0 >= cy1) return;
        const float w = x1 - x0, h = yBot - yTop;
        // The uv is cut in proportion to the box: x from 0 to 100 with uv 0 to 1, clipped at x =
        // 25, starts at uv 0.25.
        const float nu0 = Lerp(ua, ub, (cx0 - x0) / w), nu1 = Lerp(ua, ub, (cx1 - x0) / w);
        const float nv0 = Lerp(va, vb, (cy0 - yTop) / h), nv1 = Lerp(va, vb, (cy1 - yTop) / h);
        Run& r = RunFor(texture);
        // Taken after RunFor, because a new run starts at the current vertex count and its base
        // must then be 0.
        const auto base = static_cast<uint32_t>(vertices.size()) - r.firstVertex;
        vertices.push_back({{cx0, cy1}, color, {nu0, nv1}});
        vertices.push_back({{cx1, cy1}, color, {nu1, nv1}});
        vertices.push_back({{cx1, cy0}, color, {nu1, nv0}});
        vertices.push_back({{cx0, cy0}, color, {nu0, nv0}});
        for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + k);
        r.indexCount += 6;
        return;
    }
    if (clipped) {
        // rotated inside a clip box: drop it only when wholly outside
        const Vec2 q1 = m.Apply({local.x + local.w, local.y}), q3 = m.Apply({local.x, local.y + local.h});
        const float minX = std::min({p0.x, p2.x, q1.x, q3.x}), maxX = std::max({p0.x, p2.x, q1.x, q3.x});
        const float minY = std::min({p0.y, p2.y, q1.y, q3.y}), maxY = std::max({p0.y, p2.y, q1.y, q3.y});
        if (maxX < clip.x || minX > clip.x + clip.w || maxY < clip.y || minY > clip.y + clip.h) return;
    }
    Run& r = RunFor(texture);
    const auto base = static_cast<uint32_t>(vertices.size()) - r.firstVertex;
    vertices.push_back({p0, color, {u0, vBottom}});
    vertices.push_back({m.Apply({local.x + local.w, local.y}), color, {u1, vBottom}});
    vertices.push_back({p2, color, {u1, vTop}});
    vertices.push_back({m.Apply({local.x, local.y + local.h}), color, {u0, vTop}});
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + k);
    r.indexCount += 6;
}

void UiMesh::AddFan(const std::shared_ptr<const Texture>& texture, std::span<const Vertex> v) {
    if (v.size() < 3) return;
    Run& r = RunFor(texture);
    const auto base = static_cast<uint32_t>(vertices.size()) - r.firstVertex;
    for (const Vertex& x : v) vertices.push_back(x);
    // Five vertices give the triangles 0-1-2, 0-2-3 and 0-3-4, so nine indices.
    for (uint32_t k = 1; k + 1 < v.size(); ++k) {
        indices.push_back(base);
        indices.push_back(base + k);
        indices.push_back(base + k + 1);
        r.indexCount += 3;
    }
}

} // namespace figura::engine
