/*
 * Turns an image's settings into textured triangles for the interface mesh. Populate settles the
 * colour, sprite and texture area, then hands over to one of three paths: a nine-piece grid, a
 * partial fill or a single quad. Geometry is built in the rect's local space with y up and passed
 * on with the local-to-screen matrix, while texture v runs downwards, so code that splits the rect
 * vertically has to flip v.
 */
#include "engine/ui/Image.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/render/RenderFieldCodecs.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiMesh.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace figura::engine {

namespace {

/// Canvas units per sprite pixel at the reference density: a 100 pixel-per-unit sprite maps 1:1.
float UnitsPerPixel(const Sprite& s) { return s.pixelsPerUnit > 0.0f ? 100.0f / s.pixelsPerUnit : 1.0f; }

// Divides the region's pixels by the texture size: a 64x32 region at (64, 0) in a 256x128 texture
// gives {0.25, 0, 0.25, 0.25}. Without a usable texture it covers 0..1, which also avoids dividing
// by zero.
Rect SpriteUv(const Sprite& s) {
    const auto& t = s.GetTexture();
    if (!t || t->Width() <= 0 || t->Height() <= 0) return {0.0f, 0.0f, 1.0f, 1.0f};
    const float w = static_cast<float>(t->Width()), h = static_cast<float>(t->Height());
    return {s.region.rect.x / w, s.region.rect.y / h, s.region.rect.w / w, s.region.rect.h / h};
}

// The smaller of the two scale factors wins, so the sprite touches one pair of edges and is
// centred along the other axis. A 50x50 sprite in a 200x100 rect gets k = 2 and the box {50, 0,
// 100, 100}.
Rect Fit(Vec2 size, const Sprite& s) {
    const float sw = s.region.rect.w, sh = s.region.rect.h;
    if (sw <= 0.0f || sh <= 0.0f || size.x <= 0.0f || size.y <= 0.0f) return {0.0f, 0.0f, size.x, size.y};
    const float k = std::min(size.x / sw, size.y / sh);
    const float w = sw * k, h = sh * k;
    return {(size.x - w) * 0.5f, (size.y - h) * 0.5f, w, h};
}

} // namespace

void Image::Populate(UiMesh& mesh, const UiDrawState& state) {
    const RectTransform* rt = state.rect;
    if (!rt) return;
    const Vec2 size = rt->Size();
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    Color c = color * tint;
    c.a *= state.alpha;
    if (c.a <= 0.0f) return;
    const Mat23& m = rt->LocalToScreen();
    // The empty pointer is static so that tex has something lasting to refer to when there is no
    // sprite.
    static const std::shared_ptr<const Texture> none;
    const std::shared_ptr<const Sprite>& sp = ActiveSprite();
    const auto& tex = sp ? sp->GetTexture() : none;
    const Rect uv = sp ? SpriteUv(*sp) : Rect{0.0f, 0.0f, 1.0f, 1.0f};
    // Sliced ignores preserveAspect. Without a sprite or a border it falls through to the plain
    // quad below.
    if (type == ImageType::Sliced && sp && !sp->region.border.IsZero()) {
        Sliced(mesh, *sp, m, size, c);
        return;
    }
    const Rect box = preserveAspect && sp ? Fit(size, *sp) : Rect{0.0f, 0.0f, size.x, size.y};
    if (type == ImageType::Filled) {
        Filled(mesh, tex, m, box, uv, c);
        return;
    }
    mesh.AddQuad(tex, m, box, uv, c);
}

// Builds four cut positions per axis, in rect units and in texture coordinates, and draws the nine
// cells between them. At 200 pixels per unit a 20 pixel border becomes 10 units wide.
void Image::Sliced(UiMesh& mesh, const Sprite& s, const Mat23& m, Vec2 size, Color c) const {
    const SliceBorder& b = s.region.border;
    const float k = UnitsPerPixel(s);
    float l = b.left * k, r = b.right * k, bo = b.bottom * k, t = b.top * k;
    // a rect smaller than its borders shrinks them proportionally instead of folding over
    if (l + r > size.x && l + r > 0.0f) {
        // With l = 30, r = 10 and a width of 20, f is 0.5, giving borders of 15 and 5 and a middle
        // column of no width.
        const float f = size.x / (l + r);
        l *= f, r *= f;
    }
    if (bo + t > size.y && bo + t > 0.0f) {
        const float f = size.y / (bo + t);
        bo *= f, t *= f;
    }
    const Rect uv = SpriteUv(s);
    const float tw = static_cast<float>(std::max(1, s.GetTexture() ? s.GetTexture()->Width() : 1));
    const float th = static_cast<float>(std::max(1, s.GetTexture() ? s.GetTexture()->Height() : 1));
    const std::array<float, 4> xs{0.0f, l, size.x - r, size.x};
    const std::array<float, 4> ys{0.0f, bo, size.y - t, size.y}; // bottom to top
    // Texture cuts use the border in source pixels, not the shrunk l and r, so a squeezed corner
    // still shows its whole artwork.
    const std::array<float, 4> us{uv.x, uv.x + b.left / tw, uv.x + uv.w - b.right / tw, uv.x + uv.w};
    // v runs top-down in the texture, so the bottom row of the rect samples the region's bottom
    const std::array<float, 4> vs{uv.y + uv.h, uv.y + uv.h - b.bottom / th, uv.y + b.top / th, uv.y};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const Rect local{xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
            // vs falls as row rises, so vs[row + 1] is the piece's upper edge and the height comes
            // out positive.
            const Rect quv{us[col], vs[row + 1], us[col + 1] - us[col], vs[row] - vs[row + 1]};
            mesh.AddQuad(s.GetTexture(), m, local, quv, c);
        }
}

void Image::Filled(UiMesh& mesh, const std::shared_ptr<const Texture>& tex, const Mat23& m, Rect box, Rect uv,
                   Color c) const {
    // A NaN or infinite amount counts as empty.
    const float f = std::isfinite(fillAmount) ? Clamp01(fillAmount) : 0.0f;
    if (f <= 0.0f) return;
    if (fillMethod == FillMethod::Horizontal) {
        // Box and uv are cut by the same fraction, so the picture is uncovered rather than
        // squeezed. With a width of 200 and f = 0.25, filling from the right draws x 150..200 with
        // the last quarter of u.
        const float w = box.w * f;
        if (fillOrigin == 1)
            mesh.AddQuad(tex, m, {box.x + box.w - w, box.y, w, box.h}, {uv.x + uv.w * (1 - f), uv.y, uv.w * f, uv.h},
                         c);
        else mesh.AddQuad(tex, m, {box.x, box.y, w, box.h}, {uv.x, uv.y, uv.w * f, uv.h}, c);
        return;
    }
    if (fillMethod == FillMethod::Vertical) {
        const float h = box.h * f;
        if (fillOrigin == 1)
            mesh.AddQuad(tex, m, {box.x, box.y + box.h - h, box.w, h}, {uv.x, uv.y, uv.w, uv.h * f}, c);
        else mesh.AddQuad(tex, m, {box.x, box.y, box.w, h}, {uv.x, uv.y + uv.h * (1 - f), uv.w, uv.h * f}, c);
        return;
    }
    // radial: a fan from the centre through the boundary points at the start angle, every corner passed,
    // and the end angle; corners make the pieces tile the rect exactly
    const float start = (fillOrigin == 1 ? 0.0f : fillOrigin == 2 ? 90.0f : fillOrigin == 3 ? 180.0f : 270.0f);
    // Angles grow anticlockwise because local y points up, so clockwise is negative. A quarter
    // fill from the bottom goes from 270 to 180 degrees, ending at the left edge.
    const float sweep = 360.0f * f * (fillClockwise ? -1.0f : 1.0f);
    auto boundary = [&](float deg) {
        const float a = deg * DEG_TO_RAD;
        const float dx = std::cos(a), dy = std::sin(a);
        // The larger of |cos| and |sin| is at least about 0.707, so this cannot divide by zero. At
        // 45 degrees it stretches the direction to the corner (1, 1).
        const float k = 1.0f / std::max(std::fabs(dx), std::fabs(dy)); // to the unit square's edge
        return Vec2{0.5f + 0.5f * dx * k, 0.5f + 0.5f * dy * k};       // 0..1 over the box
    };
    auto vertex = [&](Vec2 n) {
        const Vec2 local{box.x + n.x * box.w, box.y + n.y * box.h};
        return Vertex{m.Apply(local), c, {uv.x + n.x * uv.w, uv.y + (1.0f - n.y) * uv.h}};
    };
    // Needs at most seven entries: centre, start, four corners and end.
    std::array<Vertex, 8> fan{};
    size_t n = 0;
    fan[n++] = vertex({0.5f, 0.5f});
    fan[n++] = vertex(boundary(start));
    const float dir = sweep < 0.0f ? -1.0f : 1.0f;
    // corners sit at 45 + 90k degrees; take the first one strictly past the start in the sweep direction
    float corner = dir > 0.0f ? 45.0f + 90.0f * (std::floor((start - 45.0f) / 90.0f) + 1.0f)
                              : 45.0f + 90.0f * (std::ceil((start - 45.0f) / 90.0f) - 1.0f);
    // The strict comparison leaves out a corner lying exactly at the end angle, which is added
    // after the loop. For 270 to 180 only 225 passes, making four vertices.
    while (std::fabs(corner - start) < std::fabs(sweep) && n < fan.size() - 1) {
        fan[n++] = vertex(boundary(corner));
        corner += 90.0f * dir;
    }
    fan[n++] = vertex(boundary(start + sweep));
    mesh.AddFan(tex, std::span<const Vertex>(fan.data(), n));
}

void Image::RegisterBindings(ComponentBindings<Image>& b) {
    b.Inherit<Graphic>()
        .Field<&Image::sprite>("sprite")
        .Field<&Image::type>("type")
        .Field<&Image::fillMethod>("fillMethod")
        .Field<&Image::fillOrigin>("fillOrigin")
        .Field<&Image::fillAmount>("fillAmount")
        .Field<&Image::fillClockwise>("fillClockwise")
        .Field<&Image::preserveAspect>("preserveAspect")
        .Operation<&Image::SetFillAmount>("SetFillAmount");
}

} // namespace figura::engine
