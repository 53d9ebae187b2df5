#include "game/show/SwapSprite.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/render/SpriteRenderer.h"

namespace figura {

using namespace engine;

void SwapSprite::Start() { spriteRenderer = GetComponent<SpriteRenderer>(); }

void SwapSprite::SpriteSwapX() {
    if (SpriteRenderer* s = spriteRenderer.Get()) s->flipX = true;
}

void SwapSprite::SpriteSwapY() {
    if (SpriteRenderer* s = spriteRenderer.Get()) s->flipY = true;
}

void SwapSprite::RegisterBindings(ComponentBindings<SwapSprite>& b) {
    b.Operation<&SwapSprite::SpriteSwapX>("SpriteSwapX").Operation<&SwapSprite::SpriteSwapY>("SpriteSwapY");
}

} // namespace figura
