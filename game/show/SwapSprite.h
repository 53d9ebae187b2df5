#pragma once

#include "engine/core/Component.h"

namespace figura {

namespace engine {
class SpriteRenderer;
template <class T> class ComponentBindings;
} // namespace engine

/// Mirrors its picture when told; the flip stays.
class SwapSprite final : public engine::Component {
public:
    engine::ComponentRef<engine::SpriteRenderer> spriteRenderer;

    void Start() override;
    void SpriteSwapX();
    void SpriteSwapY();

    static void RegisterBindings(engine::ComponentBindings<SwapSprite>& b);
};

} // namespace figura
