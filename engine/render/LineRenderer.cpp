/*
 * Turns a list of points into quads, one per segment, and submits them untextured as world
 * geometry. Draw takes the points from WorldPoints, widens each segment, and hands everything to
 * the device in one submission.
 */
#include "engine/render/LineRenderer.h"

#include "engine/render/RenderDevice.h"
#include "engine/render/RenderFieldCodecs.h"

namespace figura::engine {

std::vector<Vec2> LineRenderer::WorldPoints() const {
    // World-space points skip the object's transform, so moving the object leaves the line in
    // place.
    if (useWorldSpace) return positions;
    std::vector<Vec2> out;
    out.reserve(positions.size());
    const Mat23& m = GetTransform().LocalToWorld();
    for (Vec2 p : positions) out.push_back(m.Apply(p));
    return out;
}

void LineRenderer::Draw(RenderDevice& device) {
    if (positions.size() < 2 || width <= 0.0f || color.a <= 0.0f) return;
    const std::vector<Vec2> pts = WorldPoints();
    std::vector<Vertex> verts;
    std::vector<uint32_t> idx;
    // Four vertices and six indices per segment: 3 points reserve 8 and 12.
    verts.reserve((pts.size() - 1) * 4);
    idx.reserve((pts.size() - 1) * 6);
    const float half = width * 0.5f;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const Vec2 d = (pts[i + 1] - pts[i]).Normalized();
        if (d == Vec2{}) continue; // repeated point
        // The direction turned a quarter turn and scaled to half the width: d (1, 0) with width
        // 0.1 gives n (0, 0.05), so the band is centred on the points.
        const Vec2 n{-d.y * half, d.x * half};
        const auto base = static_cast<uint32_t>(verts.size());
        verts.push_back({pts[i] - n, color, {0, 0}});
        verts.push_back({pts[i + 1] - n, color, {1, 0}});
        verts.push_back({pts[i + 1] + n, color, {1, 1}});
        verts.push_back({pts[i] + n, color, {0, 1}});
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    device.SubmitWorld(nullptr, verts, idx, {sortingLayer, sortingOrder});
}

void LineRenderer::RegisterBindings(ComponentBindings<LineRenderer>& b) {
    b.Field<&LineRenderer::positions>("positions")
        .Field<&LineRenderer::useWorldSpace>("useWorldSpace")
        .Field<&LineRenderer::width>("width")
        .Field<&LineRenderer::color>("color")
        .Field<&LineRenderer::sortingLayer>("sortingLayer")
        .Field<&LineRenderer::sortingOrder>("sortingOrder");
}

} // namespace figura::engine
