#pragma once

#include "engine/core/Component.h"

namespace figura {

namespace engine {
class SpriteRenderer;
}

/// A child picture of a hint (a second part, a prop, a marker): shows and pulses on its own loop one frame
/// after its hint shows, and goes with it for good.
class ImgActivator final : public engine::Component {
public:
    engine::ComponentRef<engine::SpriteRenderer> parentSpriteRenderer; ///< the hint's picture; may be none
    engine::ComponentRef<engine::SpriteRenderer> spriteRenderer;       ///< its own picture

    void FadeIn();
    void StartLoopFade();
    void Deactivate();

    void Start() override;
    void Update() override;
};

} // namespace figura
