#pragma once

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

#include <memory>

namespace figura::engine {

template <class T> class ComponentBindings;

enum class ImageType { Simple = 0, Sliced = 1, Filled = 2 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 2 };

/// A sprite (or, without one, a flat colour) filling its rect. Sliced keeps the sprite's nine-slice borders
/// at their size; Filled shows fillAmount of it. A full-screen fade is an Image with anchors 0..1.
class Image : public Graphic {
public:
    std::shared_ptr<const Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    /// Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    float fillAmount = 1.0f;
    bool fillClockwise = true;
    /// Simple and filled: fit the sprite's aspect inside the rect, centred.
    bool preserveAspect = false;

    /// Drawn instead of sprite while set (button sprite-swap states); not configured.
    std::shared_ptr<const Sprite> overrideSprite;

    void SetSprite(std::shared_ptr<const Sprite> s) { sprite = std::move(s); }
    [[nodiscard]] const std::shared_ptr<const Sprite>& ActiveSprite() const {
        return overrideSprite ? overrideSprite : sprite;
    }
    void SetFillAmount(float f) { fillAmount = f; }

    void Populate(UiMesh& mesh, const UiDrawState& state) override;

    static void RegisterBindings(ComponentBindings<Image>& b);

private:
    void Sliced(UiMesh& mesh, const Sprite& s, const Mat23& m, Vec2 size, Color c) const;
    void Filled(UiMesh& mesh, const std::shared_ptr<const Texture>& tex, const Mat23& m, Rect box, Rect uv,
                Color c) const;
};

} // namespace figura::engine
