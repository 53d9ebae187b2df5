/*
 * Builds a grid of vertices over the target rectangle, pairs each with a texture coordinate, and
 * joins the cells into triangles. Position stops come from scaled borders and texture stops from
 * unscaled ones, so corners keep their share of the picture while the middle stretches.
 */
#include "engine/render/NineSlice.h"

#include <algorithm>
#include <array>

namespace figura::engine {

void AppendNineSlice(const TextureRegion& region, Rect dst, Color color, float borderScale,
                     std::vector<Vertex>& vertices, std::vector<uint32_t>& indices) {
    const float tw = region.texture ? static_cast<float>(region.texture->Width()) : 1.0f;
    const float th = region.texture ? static_cast<float>(region.texture->Height()) : 1.0f;
    const Rect r = region.texture ? region.rect : Rect{0, 0, 1, 1};
    const SliceBorder b = region.border;
    // screen x stops and y stops (top to bottom), with the matching texture stops
    float l = b.left * borderScale, rt = b.right * borderScale;
    float t = b.top * borderScale, bt = b.bottom * borderScale;
    if (l + rt > dst.w && l + rt > 0.0f) {
        // Both borders shrink by one factor until they just meet: 10 + 30 in a width of 20 gives k
        // 0.5, so 5 and 15, and the middle column has no width.
        const float k = dst.w / (l + rt);
        l *= k;
        rt *= k;
    }
    if (t + bt > dst.h && t + bt > 0.0f) {
        const float k = dst.h / (t + bt);
        t *= k;
        bt *= k;
    }
    const bool sliced = !b.IsZero();
    std::array<float, 4> xs{dst.x, dst.x + l, dst.x + dst.w - rt, dst.x + dst.w};
    std::array<float, 4> ys{dst.y, dst.y + t, dst.y + dst.h - bt, dst.y + dst.h};
    std::array<float, 4> us{r.x / tw, (r.x + b.left) / tw, (r.x + r.w - b.right) / tw, (r.x + r.w) / tw};
    std::array<float, 4> vs{r.y / th, (r.y + b.top) / th, (r.y + r.h - b.bottom) / th, (r.y + r.h) / th};
    const int n = sliced ? 4 : 2;
    if (!sliced) {
        // The loops below read only slots 0 and 1 when n is 2, so the far edge moves into slot 1.
        xs[1] = xs[3];
        ys[1] = ys[3];
        us[1] = us[3];
        vs[1] = vs[3];
    }
    const auto base = static_cast<uint32_t>(vertices.size());
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) vertices.push_back({{xs[x], ys[y]}, color, {us[x], vs[y]}});
    for (int y = 0; y + 1 < n; ++y)
        for (int x = 0; x + 1 < n; ++x) {
            // Vertices run row by row: with n 4, cell x 2, y 1 starts at base + 6 and has corners
            // 6, 7, 11 and 10.
            const uint32_t i0 = base + static_cast<uint32_t>(y * n + x);
            const uint32_t i1 = i0 + 1, i2 = i0 + static_cast<uint32_t>(n) + 1, i3 = i0 + static_cast<uint32_t>(n);
            // same corner order as sprite quads so the software path can blit each patch
            indices.insert(indices.end(), {i3, i2, i1, i3, i1, i0});
        }
}

} // namespace figura::engine
