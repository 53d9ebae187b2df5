#pragma once

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

#include <memory>
#include <string>

namespace figura::engine {

template <class T> class ComponentBindings;

/// Where text sits in its rect.
enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// A line or block of text drawn with SDL_ttf. The picture is rendered at the element's on-screen pixel size
/// and kept until the text, font, size, wrapping width or outline changes; colour and alpha changes only
/// retint it (unless outlined). Invalid UTF-8 is shown as U+FFFD (logged once per text).
class Text : public Graphic {
public:
    std::string text;
    /// Resource path under the content folder ("Fonts/DejaVuSans"); missing falls back to the default.
    std::string font;
    /// Canvas units.
    float fontSize = 36.0f;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    /// Wrap at the rect's width (words), else one line per '\n'.
    bool wrap = true;
    bool outline = false;
    Color outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    /// Canvas units.
    float outlineWidth = 2.0f;

    Text();
    ~Text() override;

    [[nodiscard]] const std::string& GetText() const { return text; }
    void SetText(std::string t) { text = std::move(t); }
    void SetText(int number) { text = std::to_string(number); }

    void Populate(UiMesh& mesh, const UiDrawState& state) override;
    /// The rendered picture (null until drawn, or when there is nothing to draw). For tests and tools.
    [[nodiscard]] const std::shared_ptr<const Texture>& RenderedTexture() const { return texture; }
    /// How many times the picture was rendered (the cache works when this stays put).
    [[nodiscard]] int RenderCount() const { return renders; }

    static void RegisterBindings(ComponentBindings<Text>& b);

private:
    void Rasterize(UiMesh& mesh, int pixelSize, int wrapPixels, int outlinePixels);

    std::shared_ptr<const Texture> texture;
    std::string renderedText;
    std::string renderedFont;
    int renderedSize = -1;
    int renderedWrap = -1;
    int renderedOutline = -1;
    TextAnchor renderedAlign = TextAnchor::MiddleCenter;
    Color renderedFill{};
    Color renderedOutlineColor{};
    std::string warnedFor;
    int renders = 0;
};

} // namespace figura::engine
