/*
 * Draws text as one textured quad. Populate turns canvas units into pixels, compares them and the
 * text settings with the values of the last render, and calls Rasterize when they differ.
 * Rasterize first asks the font cache for a finished picture and only then renders with SDL_ttf,
 * storing the result for later lookups. The quad is then placed by alignment, with the colour
 * applied as a tint.
 */
#include "engine/ui/Text.h"

#include "engine/assets/Assets.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/FontCache.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiMesh.h"
#include "engine/ui/Utf8.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace figura::engine {

namespace {

constexpr int MAX_PIXEL_SIZE = 512;

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Takes ownership of the surface, so an SDL_ttf result can be passed straight in; null passes
// through. RGBA32 means bytes in R, G, B, A order on any platform, which the blending in Rasterize
// relies on when it reads alpha at offset 3.
SurfacePtr ToRgba(SDL_Surface* s) {
    SurfacePtr in(s);
    if (!in) return nullptr;
    return SurfacePtr(SDL_ConvertSurfaceFormat(in.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

int HorizontalAlign(TextAnchor a) {
    // The anchors run in rows of three, so the remainder is the column: LowerCenter is 7, and 7 %
    // 3 = 1 is centred.
    const int col = static_cast<int>(a) % 3;
    return col == 0 ? TTF_WRAPPED_ALIGN_LEFT : col == 1 ? TTF_WRAPPED_ALIGN_CENTER : TTF_WRAPPED_ALIGN_RIGHT;
}

} // namespace

Text::Text() = default;
Text::~Text() = default;

void Text::Rasterize(UiMesh& mesh, int pixelSize, int wrapPixels, int outlinePixels) {
    // The old picture goes and the inputs are recorded before anything can fail. A failed or empty
    // render therefore draws nothing, and Populate does not repeat it each frame but waits until
    // an input changes.
    texture.reset();
    renderedText = text;
    renderedFont = font;
    renderedSize = pixelSize;
    renderedWrap = wrapPixels;
    renderedOutline = outlinePixels;
    renderedAlign = alignment;
    renderedFill = color;
    renderedOutlineColor = outlineColor;
    if (text.empty() || !mesh.fonts) return;
    const FontCache::TextKey key{text,  font,        pixelSize, wrapPixels, outlinePixels, static_cast<int>(alignment),
                                 color, outlineColor};
    // A cache hit leaves the render count alone.
    if ((texture = mesh.fonts->FindText(key))) return;
    ++renders;

    std::string clean;
    // The text last warned about is remembered, so rendering it again at another size does not log
    // again.
    if (SanitizeUtf8(text, clean) > 0 && warnedFor != text) {
        Log::Warn("text \"{}\": invalid UTF-8 replaced", Owner().Path());
        warnedFor = text;
    }
    TTF_Font* f = mesh.fonts->Get(GetScene().GetSystem<Assets>(), font, pixelSize);
    if (!f) return;
    // Alignment is a setting of the font, not of the render call, so it is set before each render.
    TTF_SetFontWrappedAlign(f, HorizontalAlign(alignment));
    const SDL_Color white{255, 255, 255, 255};
    const auto wrapLen = static_cast<Uint32>(std::max(0, wrapPixels));
    SurfacePtr fill = ToRgba(TTF_RenderUTF8_Blended_Wrapped(f, clean.c_str(), white, wrapLen));
    if (!fill) {
        Log::Warn("text \"{}\": cannot render: {}", Owner().Path(), TTF_GetError());
        return;
    }
    int w = fill->w, h = fill->h;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    // Copies row by row because a surface's pitch may be larger than its width times 4, while the
    // output is tightly packed. With outW 10, ox 2 and oy 2, row 1 starts at byte (3 * 10 + 2) * 4
    // = 128.
    auto copyRows = [](const SDL_Surface& s, std::vector<uint8_t>& out, int outW, int ox, int oy) {
        for (int y = 0; y < s.h; ++y) {
            const auto* row =
                static_cast<const uint8_t*>(s.pixels) + static_cast<size_t>(y) * static_cast<size_t>(s.pitch);
            std::copy(row, row + static_cast<size_t>(s.w) * 4,
                      out.begin() + ((static_cast<ptrdiff_t>(y + oy) * outW + ox) * 4));
        }
    };
    if (outlinePixels <= 0) {
        // Stays white here; Populate tints it, so a colour change needs no new render.
        copyRows(*fill, rgba, w, 0, 0);
    } else {
        // the outline pass is wider by the outline on every side; the fill goes over it, colours baked in
        TTF_SetFontOutline(f, outlinePixels);
        SurfacePtr edge = ToRgba(
            TTF_RenderUTF8_Blended_Wrapped(f, clean.c_str(), white, wrapLen + 2 * static_cast<Uint32>(outlinePixels)));
        // Reset before the result is checked: the outline stays on the font, and a later render
        // with it would otherwise come out outlined.
        TTF_SetFontOutline(f, 0);
        if (!edge) return;
        w = edge->w;
        h = edge->h;
        rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
        std::vector<uint8_t> top(rgba.size(), 0);
        copyRows(*edge, rgba, w, 0, 0);
        // The fill is inset by the outline, but never by more than the size difference, so it
        // stays inside the buffer: outline 3 with widths 102 and 100 gives 2. A fill larger than
        // the edge picture is left out.
        const int ox = std::min(outlinePixels, w - fill->w), oy = std::min(outlinePixels, h - fill->h);
        if (ox >= 0 && oy >= 0) copyRows(*fill, top, w, ox, oy);
        const uint8_t orr = ToByte(outlineColor.r), og = ToByte(outlineColor.g), ob = ToByte(outlineColor.b);
        const float oa = Clamp01(outlineColor.a);
        for (size_t i = 0; i < rgba.size(); i += 4) {
            const float ea = rgba[i + 3] / 255.0f * oa, fa = top[i + 3] / 255.0f;
            // Fill over outline with straight alpha, hence the division by the combined alpha in
            // mix. With fa 0.5 and ea 0.5, a is 0.75; a white fill over a black outline gives 0.5
            // / 0.75, stored as 170. Zero alpha skips the division.
            const float a = fa + ea * (1.0f - fa);
            auto mix = [&](float fc, uint8_t ec) {
                return a > 0.0f ? ToByte((fc * fa + ec / 255.0f * ea * (1.0f - fa)) / a) : uint8_t{0};
            };
            rgba[i] = mix(color.r, orr);
            rgba[i + 1] = mix(color.g, og);
            rgba[i + 2] = mix(color.b, ob);
            rgba[i + 3] = ToByte(a);
        }
    }
    texture = Texture::FromPixels(w, h, rgba, "text:" + Owner().Name());
    mesh.fonts->StoreText(key, texture);
}

void Text::Populate(UiMesh& mesh, const UiDrawState& state) {
    const RectTransform* rt = state.rect;
    if (!rt) return;
    const Vec2 size = rt->Size();
    const float scale = rt->CanvasScale();
    // The scale must be above zero because the picture size is divided by it below.
    if (!std::isfinite(fontSize) || fontSize <= 0.0f || scale <= 0.0f) return;
    // rendered at the canvas' pixel density, so a Transform scale tween does not re-render every frame
    const int pixelSize = std::clamp(static_cast<int>(std::lround(fontSize * scale)), 1, MAX_PIXEL_SIZE);
    // a rect with no width cannot wrap anything: the text then runs on one line per '\n'
    const int wrapPixels = wrap && size.x > 0.0f ? std::max(1, static_cast<int>(std::floor(size.x * scale))) : 0;
    // An enabled outline is at least one pixel wide, however small the scale.
    const int outlinePixels = outline ? std::max(1, static_cast<int>(std::lround(outlineWidth * scale))) : 0;
    // Colours count only with an outline, since only then are they baked into the picture.
    const bool stale = renderedSize != pixelSize || renderedWrap != wrapPixels || renderedOutline != outlinePixels ||
                       renderedAlign != alignment || renderedText != text || renderedFont != font ||
                       (outline && (renderedFill != color || renderedOutlineColor != outlineColor));
    if (stale) Rasterize(mesh, pixelSize, wrapPixels, outlinePixels);
    if (!texture) return;

    // An outlined picture already holds its RGB, so only the text colour's alpha is applied, which
    // fades fill and outline together.
    Color c = outline ? Color{1.0f, 1.0f, 1.0f, color.a} * tint : color * tint;
    c.a *= state.alpha;
    if (c.a <= 0.0f) return;
    // Back from pixels to canvas units: 200 pixels at scale 2 are 100 units.
    const float tw = static_cast<float>(texture->Width()) / scale, th = static_cast<float>(texture->Height()) / scale;
    const int col = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
    const float x = col == 0 ? 0.0f : col == 1 ? (size.x - tw) * 0.5f : size.x - tw;
    // Canvas y points up, so the upper row ends at size.y. Text taller than the rect then runs out
    // below it, lower-aligned text above it, and middle-aligned text on both sides.
    const float y = row == 0 ? size.y - th : row == 1 ? (size.y - th) * 0.5f : 0.0f;
    mesh.AddQuad(texture, rt->LocalToScreen(), {x, y, tw, th}, {0.0f, 0.0f, 1.0f, 1.0f}, c);
}

void Text::RegisterBindings(ComponentBindings<Text>& b) {
    // SetText is overloaded, so the cast further down picks the string version.
    b.Inherit<Graphic>()
        .Field<&Text::text>("text")
        .Field<&Text::font>("font")
        .Field<&Text::fontSize>("fontSize")
        .Field<&Text::alignment>("alignment")
        .Field<&Text::wrap>("wrap")
        .Field<&Text::outline>("outline")
        .Field<&Text::outlineColor>("outlineColor")
        .Field<&Text::outlineWidth>("outlineWidth")
        .Operation<static_cast<void (Text::*)(std::string)>(&Text::SetText)>("SetText");
}

} // namespace figura::engine
